/*
 * Turns each row of the parameter table into the JUCE parameter class its kind calls for.
 * reglages() hands the results to the layout in table order, so reordering the table reorders the
 * parameters.
 */
#include "plugin/Parametres.h"

#include "quendal/Texte.h"

namespace sorvelin
{

namespace
{
std::unique_ptr<juce::RangedAudioParameter> creer(const DescriptionParametre& d)
{
    const juce::ParameterID identifiant{d.id, d.version};
    const auto nom = quendal::fr(d.nom);
    switch (d.genre)
    {
    case Genre::lineaire:
        return std::make_unique<juce::AudioParameterFloat>(identifiant, nom, plage(d), d.defaut,
                                                           juce::AudioParameterFloatAttributes().withLabel(d.unite));
    case Genre::frequence:
        return std::make_unique<juce::AudioParameterFloat>(
            identifiant, nom, plage(d), d.defaut,
            juce::AudioParameterFloatAttributes()
                .withLabel(d.unite)
                .withStringFromValueFunction([](float valeur, int) { return texteHz(valeur); })
                .withValueFromStringFunction([](const juce::String& texte) { return lireHz(texte); }));
    case Genre::interrupteur:
        // The text function keeps a reference to the row, not a copy, so the table's storage must
        // outlive the parameter; a temporary row passed here would leave it dangling.
        return std::make_unique<juce::AudioParameterBool>(
            identifiant, nom, actif(d.defaut),
            juce::AudioParameterBoolAttributes()
                .withStringFromValueFunction([&d](bool allume, int) { return texteInterrupteur(d, allume); })
                .withValueFromStringFunction([](const juce::String& texte) { return lireInterrupteur(texte); }));
    // A choice needs its list of names first, so it is built after the switch, as any kind without
    // a case would be.
    case Genre::choix:
        break;
    }
    juce::StringArray choix;
    for (int c = 0; c < nombreChoix(d); ++c)
        choix.add(quendal::fr(d.choix[(size_t) c]));
    // The default is a position in the list: 1 selects the second name.
    return std::make_unique<juce::AudioParameterChoice>(identifiant, nom, choix, (int) d.defaut);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout reglages()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& d : tableParametres())
        layout.add(creer(d));
    return layout;
}

} // namespace sorvelin
