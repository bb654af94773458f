#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

// The facts of a sound file, read from its headers alone: decoding waits for the audio backend.
// Each reader throws std::runtime_error saying what is wrong when the bytes are not a valid file
// of that format.
struct AudioHeader {
    int frequency = 0;  // samples per second
    int channels = 0;
    int samples = 0;    // per channel
    // Where the samples of a WAV file of plain PCM lie in it, interleaved, little-endian: a
    // player whose output has the same form can play them from the file's bytes as they are.
    struct Pcm {
        std::size_t offset = 0;
        std::size_t size = 0;  // whole frames only
        int bitsPerSample = 0;
    };
    std::optional<Pcm> pcm;

    static AudioHeader ReadWav(const std::vector<unsigned char>& bytes);
    // Ogg Vorbis: the identification header gives rate and channels, the last page of the
    // stream the granule position, which for Vorbis is the count of samples.
    static AudioHeader ReadOggVorbis(const std::vector<unsigned char>& bytes);
};

}  // namespace engine
