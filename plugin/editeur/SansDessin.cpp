#include "plugin/editeur/SansDessin.h"

namespace sorvelin
{

SansDessin sansDessin;

} // namespace sorvelin
