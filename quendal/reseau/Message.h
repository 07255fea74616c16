#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>

namespace quendal::reseau
{

// Magic number opening every frame of the link.
constexpr juce::uint32 magieQuendal = 0x5155454E;

// Deepest nesting of arrays and objects accepted in a received message. The
// framework's JSON parser recurses once per level, so a frame made of a
// million "[" would otherwise exhaust the stack of the thread that parses it.
constexpr int profondeurMax = 64;

// Most object members accepted in a received message, all objects together.
// The framework's parser looks each member up among those of its object and
// keeps every member name in a shared sorted pool of names, so a frame of a
// hundred thousand members would hold the message thread for seconds.
constexpr int membresMax = 4096;

// The link's messages. An instance sends "bonjour", "parametres" and
// "piste"; the controller sends "regler" and "bienvenue". Each travels as
// one JSON object whose "type" comes first, then its properties in the
// order listed here.

// Once after every connection: who the instance is, its track name and all
// its parameters.
struct Bonjour
{
    juce::String id, plugin, role, version, piste, logiciel;
    // The snapshot: one object per parameter (see quendal/parametres/Brancher.h).
    juce::var parametres;
};

// A fresh snapshot, when the values change.
struct Parametres
{
    juce::var parametres;
};

// The host renamed the track.
struct Piste
{
    juce::String piste;
};

// Sets one parameter: in its own units ("brut") or normalised ("valeur").
// A message without a number reads as 0; one with both uses "brut".
struct Regler
{
    enum class Unite
    {
        brut,
        valeur
    };
    juce::String parametre;
    Unite unite = Unite::valeur;
    // As it travels: an integer stays one on the wire.
    juce::var nombre = 0;

    // The number as a parameter reads it: anything but a number reads as 0.
    double lu() const { return static_cast<double>(nombre); }
};

// The controller's answer to "bonjour"; the instance ignores it.
struct Bienvenue
{
};

using Message = std::variant<Bonjour, Parametres, Piste, Regler, Bienvenue>;

// The JSON object of a message.
juce::var versObjet(const Message& message);
// The message a received object is, or none for any other type (a property
// of the wrong kind reads as empty, or as 0 for a number).
std::optional<Message> lire(const juce::var& objet);
// The "type" of a received object, as text (empty when it has none).
juce::String typeDe(const juce::var& objet);

// A JSON object whose properties are the pairs, in the given order.
juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> champs);

// A message as it travels: its JSON text in UTF-8, without a terminating zero.
juce::MemoryBlock encoder(const juce::var& message);
juce::MemoryBlock encoder(const Message& message);

// The JSON object carried by a received frame, or a void var when the bytes
// are not UTF-8, nest deeper than profondeurMax, hold more than membresMax
// members, are not JSON or are not an object.
juce::var decoder(const void* donnees, size_t taille);

} // namespace quendal::reseau
