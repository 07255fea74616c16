#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

// Writes every byte of an input to a loopback peer (the fuzzer's own timer
// may interrupt a write), then closes the writing side: the other end reads
// to the end of the stream.
inline void envoyerPuisFermer(int fd, const std::uint8_t* donnees, std::size_t taille)
{
    std::size_t envoye = 0;
    while (envoye < taille)
    {
        const auto k = ::send(fd, donnees + envoye, taille - envoye, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        envoye += (std::size_t) k;
    }
    ::shutdown(fd, SHUT_WR);
}
