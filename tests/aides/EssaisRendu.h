#pragma once

#include "aides/Signaux.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <vector>

// What the renderer's tests share: a scratch folder removed with the fixture,
// and audio files written by the library the renderer reads them with.
namespace essais
{

class AvecDossier : public testing::Test
{
  protected:
    juce::TemporaryFile dossierTemporaire;
    juce::File dossier;

    void SetUp() override
    {
        dossier = dossierTemporaire.getFile();
        ASSERT_TRUE(dossier.createDirectory());
    }
    void TearDown() override { dossier.deleteRecursively(); }

    juce::String chemin(const juce::String& nom) const { return dossier.getChildFile(nom).getFullPathName(); }
};

// `canaux` written to `f` in libsndfile's `format` at `taux` Hz; `f` back.
inline juce::File ecrireAudio(const juce::File& f, const signaux::Canaux& canaux, int format, double taux)
{
    SF_INFO info{};
    info.samplerate = (int) taux;
    info.channels = (int) canaux.size();
    info.format = format;
    SNDFILE* s = sf_open(f.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    EXPECT_NE(s, nullptr) << sf_strerror(nullptr);
    if (s == nullptr)
        return f;
    std::vector<float> entrelace;
    for (size_t i = 0; i < canaux[0].size(); ++i)
        for (const auto& c : canaux)
            entrelace.push_back(c[i]);
    sf_writef_float(s, entrelace.data(), (sf_count_t) canaux[0].size());
    sf_close(s);
    return f;
}

} // namespace essais
