// The first start of a clip on SDL_mixer's device (the dummy driver unless SDL_AUDIODRIVER
// says otherwise): decoded on the spot, as a clip nobody prepared is, or taken ready from the
// worker that decoded it when it was read; and what preparing costs the thread that reads it.
// The clip is the story's opening music, the largest the story plays on a click. The device is
// opened at 44.1 kHz stereo, where the clip is converted, or at the clip's own format (as the
// program opens it), where it plays from its own bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/sdl_mixer/SdlMixerAudioDevice.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ClipFile() {
    static const fs::path file = fs::path(VESK_SOURCE_DIR) / "assets" / "Resources" / "Music" / "开场.wav";
    return file;
}

const std::vector<unsigned char>& ClipBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream in(ClipFile(), std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + ClipFile().string());
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// A clip of its own each time, so the device has never seen it.
std::shared_ptr<const engine::AudioClip> FreshClip() { return engine::AudioClip::FromFile(ClipFile(), ClipBytes()); }

// None, with the benchmark skipped, when no mixer opens.
engine::SdlMixerAudioDevice* OpenMixer(benchmark::State& state, bool clipsFormat) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string whyNot;
    auto opened = engine::SdlMixerAudioDevice::Open(
        whyNot, clipsFormat ? engine::SdlMixerAudioDevice::FormatFor(*FreshClip()) : engine::SdlMixerAudioDevice::Format{});
    if (!opened) {
        state.SkipWithError(whyNot.c_str());
        return nullptr;
    }
    engine::SdlMixerAudioDevice* mixer = opened.get();
    engine::AudioDevice::Set(std::move(opened));
    return mixer;
}

// A fixed count of iterations: each one decodes a clip outside its timing, which a count
// grown to fill the usual half-second of timing would repeat for minutes.
//
// range(0): 1 when the clip was prepared (and its decoding finished) before the start;
// range(1): 1 for a device at the clip's own format.
void BM_FirstStartOfAClip(benchmark::State& state) {
    const bool prepared = state.range(0) != 0;
    engine::SdlMixerAudioDevice* opened = OpenMixer(state, state.range(1) != 0);
    if (!opened) return;
    engine::SdlMixerAudioDevice& mixer = *opened;
    for (auto _ : state) {
        state.PauseTiming();
        auto clip = FreshClip();
        if (prepared) mixer.Prepare(clip);
        mixer.FinishPreparing();
        state.ResumeTiming();

        const engine::Voice voice = mixer.Start(clip, 1, false);

        state.PauseTiming();
        if (voice == engine::Voice::None) state.SkipWithError("the clip did not start");
        mixer.Stop(voice);
        clip.reset();
        mixer.FinishPreparing();  // lets go of its chunk outside the timing
        state.ResumeTiming();
    }
    state.counters["decodedOnStart"] = mixer.decodedOnStart();
    state.counters["playedInPlace"] = mixer.playedInPlace();
    engine::AudioDevice::Set(nullptr);
}
BENCHMARK(BM_FirstStartOfAClip)
    ->ArgNames({"prepared", "clipsFormat"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// What the reading thread pays to prepare a clip: the hand-over to the worker, or on a device at
// the clip's format (range(0) 1) the chunk that plays from its bytes.
void BM_PrepareAClip(benchmark::State& state) {
    engine::SdlMixerAudioDevice* opened = OpenMixer(state, state.range(0) != 0);
    if (!opened) return;
    engine::SdlMixerAudioDevice& mixer = *opened;
    for (auto _ : state) {
        state.PauseTiming();
        auto clip = FreshClip();
        state.ResumeTiming();

        mixer.Prepare(clip);

        state.PauseTiming();
        mixer.FinishPreparing();
        clip.reset();
        mixer.FinishPreparing();
        state.ResumeTiming();
    }
    engine::AudioDevice::Set(nullptr);
}
BENCHMARK(BM_PrepareAClip)
    ->ArgName("clipsFormat")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
