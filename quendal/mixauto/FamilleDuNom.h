#pragma once

#include "quendal/mixauto/Famille.h"

#include <string>

namespace quendal::mixauto
{

// Family of a source from its track name (UTF-8 bytes), by fixed keywords
// over the name with its Latin letters folded to their base letters ("É" to
// "E", "œ" to "oe") and then lower-cased, so that "FLÛTE" reads "flute". The
// first rule that matches decides; a name that matches nothing is Inconnue.
// Pure and reentrant; never fails.
Famille familleDuNom(const std::string& nom);

} // namespace quendal::mixauto
