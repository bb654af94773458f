#pragma once
#include <vector>

namespace engine {

// The facts of a sound file, read from its headers alone: decoding waits for the audio backend.
// Each reader throws std::runtime_error saying what is wrong when the bytes are not a valid file
// of that format.
struct AudioHeader {
    int frequency = 0;  // samples per second
    int channels = 0;
    int samples = 0;    // per channel

    static AudioHeader ReadWav(const std::vector<unsigned char>& bytes);
    // Ogg Vorbis: the identification header gives rate and channels, the last page of the
    // stream the granule position, which for Vorbis is the count of samples.
    static AudioHeader ReadOggVorbis(const std::vector<unsigned char>& bytes);
};

}  // namespace engine
