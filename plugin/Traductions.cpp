/*
 * Gives JUCE a French table for the texts it would otherwise show in English. The table is one raw
 * string in JUCE's own format, a language and country header followed by lines that pair the
 * English key with its French wording. installerTraductions parses it and makes it the mapping for
 * the whole process, which JUCE consults each time it translates a text. A key absent from the
 * table comes back unchanged, so that text stays in English. Keys must therefore match JUCE's
 * wording to the letter, and FLNM must survive in the translation, because JUCE puts the file name
 * in its place.
 */
#include "plugin/Traductions.h"

#include "quendal/Texte.h"

namespace sorvelin
{

using quendal::fr;

namespace
{
// JUCE's translatable texts, in its localisation format.
constexpr const char* traductions = R"TRADUCTIONS(language: Francais
countries: fr be ch ca lu

"Audio/MIDI Settings" = "Réglages audio et MIDI"
"Audio/MIDI Settings..." = "Réglages audio et MIDI…"
"Save current state" = "Enregistrer le réglage actuel"
"Save current state..." = "Enregistrer le réglage actuel…"
"Load a saved state" = "Ouvrir un réglage enregistré"
"Load a saved state..." = "Ouvrir un réglage enregistré…"
"Reset to default state" = "Revenir au réglage par défaut"
"Error whilst saving" = "Erreur à l'enregistrement"
"Error whilst loading" = "Erreur à l'ouverture"
"Couldn't write to the specified file!" = "Impossible d'écrire dans ce fichier."
"Couldn't read from the specified file!" = "Impossible de lire ce fichier."
"Output:" = "Sortie :"
"Input:" = "Entrée :"
"Device:" = "Périphérique :"
"Audio device type:" = "Type de périphérique audio :"
"Sample rate:" = "Fréquence d'échantillonnage :"
"Audio buffer size:" = "Taille du tampon audio :"
"Active output channels:" = "Canaux de sortie actifs :"
"Active input channels:" = "Canaux d'entrée actifs :"
"Active MIDI inputs:" = "Entrées MIDI actives :"
"MIDI Output:" = "Sortie MIDI :"
"No MIDI inputs available" = "Aucune entrée MIDI disponible"
"(no audio output channels found)" = "(aucun canal de sortie audio)"
"(no audio input channels found)" = "(aucun canal d'entrée audio)"
"Show advanced settings..." = "Réglages avancés…"
"Test" = "Tester"
"Plays a test tone" = "Joue un son d'essai"
"Control Panel" = "Panneau de contrôle"
"Opens the device's own control panel" = "Ouvre le panneau de contrôle du périphérique"
"Reset Device" = "Réinitialiser le périphérique"
"Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel" = "Réinitialise l'interface audio, parfois nécessaire après un changement dans son propre panneau de contrôle"
"Error when trying to open audio device!" = "Impossible d'ouvrir le périphérique audio."
"Bluetooth MIDI" = "MIDI Bluetooth"
"Scan for bluetooth MIDI devices" = "Chercher des périphériques MIDI Bluetooth"
"none" = "aucun"
"OK" = "OK"
"Cancel" = "Annuler"
"Yes" = "Oui"
"No" = "Non"
"Open" = "Ouvrir"
"Save" = "Enregistrer"
"Choose" = "Choisir"
"File already exists" = "Le fichier existe déjà"
"There's already a file called: FLNM" = "Un fichier s'appelle déjà : FLNM"
"Are you sure you want to overwrite it?" = "Faut-il le remplacer ?"
"Overwrite" = "Remplacer"
"New Folder" = "Nouveau dossier"
"Create Folder" = "Créer le dossier"
"Please enter the name for the folder" = "Nom du dossier :"
"Couldn't create the folder!" = "Impossible de créer le dossier."
"Go up to parent directory" = "Dossier parent"
"Choose a new file" = "Choisir un fichier"
"Choose a new directory" = "Choisir un dossier"
"Home folder" = "Dossier personnel"
"Desktop" = "Bureau"
"Documents" = "Documents"
"Music" = "Musique"
"Pictures" = "Images"
"Hard Drive" = "Disque"
"CD/DVD drive" = "Lecteur CD/DVD"
"Add a folder..." = "Ajouter un dossier…"
"Change folder..." = "Changer de dossier…"
"file:" = "fichier :"
"(no recently selected files)" = "(aucun fichier récent)"
"change..." = "changer…"
)TRADUCTIONS";

} // namespace

// Must run before the first JUCE text is translated: a string already fetched and stored by a
// component keeps its English wording. A second call simply replaces the table set by the first.
void installerTraductions()
{
    // JUCE takes ownership of the raw pointer and deletes the object itself, so nothing here frees
    // it. The false keeps keys case-sensitive: "none" is found, "None" is not.
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(fr(traductions), false));
}

} // namespace sorvelin
