#pragma once

namespace sorvelin
{

// True when a saved-state blob may be handed to the framework's XML parser:
// strict UTF-8, no DOCTYPE or other declaration, and no more markup than any
// state of this plug-in holds. The parser recurses per nesting level and
// expands declared entities, so anything else is refused beforehand.
bool etatAdmissible(const void* donnees, int taille);

} // namespace sorvelin
