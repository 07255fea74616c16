#pragma once

#include "engine/Allocateurs.h"
#include "engine/Transformee.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace sorvelin
{

// A frame's spectra, one per channel: N + 2 floats each (N / 2 + 1 bins,
// real and imaginary parts interleaved).
struct SpectresTrame
{
    const float* canal[2] = {};
    int canaux = 0;
};

// The engine's streaming: the input frames and the overlap-add
// accumulators as rings of N samples, the delay line of the dry signal, the
// transforms and the windows (square-root Hann on both sides, 75 % overlap).
// `traiter` moves samples in and out and calls its frame step once per hop;
// the step transforms the frame, and may resynthesise it, corrected by one
// factor per bin. With no correction the output is the input delayed by
// exactly N samples.
class Flux
{
  public:
    Flux() = default;
    ~Flux();
    Flux(const Flux&) = delete;
    Flux& operator=(const Flux&) = delete;

    // Frames of 2^ordre samples, one or two channels; everything starts
    // from zero.
    void preparer(int ordre, int canaux);
    bool prepare() const { return !retards.empty(); }

    int taille() const { return n; }
    int pas() const { return saut; }
    int cases() const { return n / 2 + 1; }
    int canaux() const { return nombreCanaux; }
    // The analysis window, and the overlap-add's gain (0.5 for this window
    // at a hop of N / 4).
    const std::vector<float>& fenetre() const { return analyse; }
    float normalisation() const { return gainRecouvrement; }

    // The host's samples through the engine, in place: each input sample
    // goes to the hop being collected and to the delay line, each output
    // sample is the resynthesised signal (or, with `retrait`, the delayed
    // input minus it). `trame()` runs once per completed hop, after the hop
    // has entered the frame ring and before the oldest hop of the
    // accumulators comes out. Channels beyond the prepared ones are left as
    // they are; a prepared channel missing from the block keeps its frame.
    template <typename Trame>
    void traiter(float* const* blocs, int nbCanaux, int nbEchantillons, bool retrait, Trame&& trame)
    {
        // An engine that was never prepared has nothing to stream through.
        if (nbEchantillons <= 0 || retards.empty())
            return;

        // Decaying tails would otherwise slow every transform to a crawl.
        const juce::ScopedNoDenormals pasDeDenormaux;

        const int presents = blocs == nullptr ? 0 : juce::jlimit(0, nombreCanaux, nbCanaux);
        int i = 0;
        while (i < nbEchantillons)
        {
            const int m = std::min(nbEchantillons - i, saut - position);
            echanger(blocs, presents, i, m, retrait);
            i += m;
            if (position == saut)
            {
                entrerPas(presents);
                trame();
                sortirPas();
            }
        }
    }

    // The windowed frame of each channel, transformed.
    SpectresTrame transformer();
    // The spectra to correct come from `sources` (one per channel) when
    // given, else from the frame's own; either way they are multiplied by
    // `facteurs` (the linear gain of each bin, twice: real and imaginary
    // parts; none: unchanged), transformed back and added into the
    // accumulators.
    void resynthetiser(const float* facteurs, const float* const* sources = nullptr);

    // Where the hop being collected stands, samples, and the delay line's
    // index.
    int positionDansLePas() const { return position; }
    int indexLigne() const { return indexRetard; }
    // The frame a channel's next transform reads, in time order.
    std::vector<float> trameEnOrdre(int canal) const;

  private:
    // Samples [i, i + m) of each present channel in and out; the hop never
    // runs past the delay line's end.
    void echanger(float* const* blocs, int presents, int i, int m, bool retrait);
    // The collected hop replaces the oldest samples of each present
    // channel's frame ring.
    void entrerPas(int presents);
    // Every prepared channel's oldest accumulated hop comes out; its place
    // starts the next frame's tail at zero.
    void sortirPas();

    int n = 2048;
    int saut = 512;
    int nombreCanaux = 2;
    std::unique_ptr<Transformee> fft;
    std::vector<float> analyse;
    float gainRecouvrement = 1.0f;
    // The synthesis window times the overlap-add's gain and the inverse
    // transforms' 1/N.
    std::vector<float> fenetreSortie;

    // One vector per channel. A hop moves an index, not the samples.
    std::vector<std::vector<float>> trames;  // the last N input samples
    std::vector<int> debutsTrame;            // per channel: its oldest sample, where the next hop goes
    std::vector<std::vector<float>> entrees; // the hop being collected
    std::vector<std::vector<float>> sorties; // overlap-add of the frames resynthesised so far
    int debutSortie = 0;                     // the accumulators' oldest sample, first to come out
    std::vector<TableauAligne> spectres;     // N + 2 floats per channel
    TableauAligne signal;                    // N samples: the windowed frame, then each resynthesised one
    // Two channels whose transforms go in pairs (`Transformee::paires`):
    // their windowed frames interleaved, then their resynthesised ones, 2N
    // samples.
    TableauAligne signauxPaires;
    std::vector<std::vector<float>> blocsSortie;
    std::vector<std::vector<float>> retards;
    int position = 0;
    int indexRetard = 0;
};

} // namespace sorvelin
