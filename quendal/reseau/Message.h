#pragma once

#include <juce_core/juce_core.h>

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

// A message as it travels: its JSON text in UTF-8, without a terminating zero.
juce::MemoryBlock encoder(const juce::var& message);

// The JSON object carried by a received frame, or a void var when the bytes
// are not UTF-8, nest deeper than profondeurMax, hold more than membresMax
// members, are not JSON or are not an object.
juce::var decoder(const void* donnees, size_t taille);

} // namespace quendal::reseau
