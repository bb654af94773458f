#include "engine/audio/sdl_mixer/ChunkDecoder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/assets/AudioClip.h"
#include "engine/audio/sdl_mixer/MixerLibrary.h"
#include "engine/core/Workers.h"

namespace engine {

namespace {

// SDL_mixer leaves a decoded clip in the buffer it converted it in, which is sized for the
// conversion's widest step: for a 22 kHz mono file on a 44 kHz stereo device, four times what
// the sound itself needs. Shrinking it gives that back (a large buffer shrinks in place).
void FitToSound(Mix_Chunk& chunk) {
    if (!chunk.allocated || chunk.alen == 0) return;
    if (void* fitted = SDL_realloc(chunk.abuf, chunk.alen)) chunk.abuf = static_cast<Uint8*>(fitted);
}

// SDL_mixer reads a RIFF file with SDL's own reader and converter, which share nothing but the
// output format. Anything else goes through its music decoders, which it may load and open on
// first use, so those decodes take turns rather than race on that. (SDL_mixer locks the audio
// device around that path, so mixing waits for such a decode on whichever thread it runs.)
bool ReadBySdl(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= 4 && (std::memcmp(bytes.data(), "RIFF", 4) == 0 || std::memcmp(bytes.data(), "WAVE", 4) == 0);
}

std::mutex& MusicDecoderTurn() {
    static std::mutex turn;
    return turn;
}

}  // namespace

ChunkDecoder::ChunkDecoder(bool threaded) {
    if (threaded) {
        m_worker = SDL_CreateThread(&ChunkDecoder::Run, "vesk-audio-decode", this);
        return;
    }
    // One clip per step: a clip is decoded in a few milliseconds, between two frames.
    m_sliceStep = workers::AddStep([this] {
        std::unique_lock<std::mutex> lock(m_mutex);
        return DecodeOne(lock);
    });
}

ChunkDecoder::~ChunkDecoder() {
    if (m_sliceStep) workers::RemoveStep(m_sliceStep);
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker) SDL_WaitThread(m_worker, nullptr);
    for (auto& [clip, job] : m_jobs)
        if (job.decoded.chunk) MixerLibrary::Get().Mix_FreeChunk(job.decoded.chunk);
}

ChunkDecoder::Decoded ChunkDecoder::Decode(const AudioClip& clip) {
    Decoded decoded;
    const std::vector<unsigned char>& bytes = clip.bytes();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        decoded.error = "cannot be decoded: the file is too large for SDL_mixer";
        return decoded;
    }
    std::unique_lock<std::mutex> turn(MusicDecoderTurn(), std::defer_lock);
    if (!ReadBySdl(bytes)) turn.lock();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    decoded.chunk = rw ? MixerLibrary::Get().Mix_LoadWAV_RW(rw, 1) : nullptr;
    // SDL keeps its error text per thread.
    if (!decoded.chunk) decoded.error = std::string("cannot be decoded: ") + SDL_GetError();
    if (decoded.chunk) FitToSound(*decoded.chunk);
    return decoded;
}

void ChunkDecoder::Submit(std::shared_ptr<const AudioClip> clip) {
    if (!m_worker && !m_sliceStep) return;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const AudioClip* key = clip.get();
        if (!m_jobs.try_emplace(key, Job{std::move(clip), State::Queued, {}}).second) return;
        m_queue.push_back(key);
    }
    m_wake.notify_one();
}

std::optional<ChunkDecoder::Decoded> ChunkDecoder::Take(const AudioClip& clip) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_jobs.find(&clip);
    if (it == m_jobs.end()) return std::nullopt;
    if (it->second.state == State::Queued) {
        // Out of the queue and decoded here: the worker may be busy with others for a while.
        const std::shared_ptr<const AudioClip> hold = std::move(it->second.clip);
        m_jobs.erase(it);
        lock.unlock();
        return Decode(clip);
    }
    // Iterators do not outlive a new job's rehash, the element does.
    Job& job = it->second;
    m_done.wait(lock, [&] { return job.state == State::Done; });
    Decoded decoded = std::move(job.decoded);
    m_jobs.erase(&clip);
    m_finishedCount.fetch_sub(1, std::memory_order_release);
    return decoded;
}

std::vector<ChunkDecoder::Finished> ChunkDecoder::TakeFinished() {
    std::vector<Finished> finished;
    std::lock_guard<std::mutex> hold(m_mutex);
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->second.state != State::Done) {
            ++it;
            continue;
        }
        finished.emplace_back(std::move(it->second.clip), std::move(it->second.decoded));
        it = m_jobs.erase(it);
    }
    m_finishedCount.store(0, std::memory_order_release);
    return finished;
}

void ChunkDecoder::Drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_sliceStep) {
        while (DecodeOne(lock)) {
        }
        return;
    }
    m_done.wait(lock, [&] {
        return std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& entry) { return entry.second.state == State::Done; });
    });
}

int ChunkDecoder::Run(void* decoder) {
    static_cast<ChunkDecoder*>(decoder)->Work();
    return 0;
}

void ChunkDecoder::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        DecodeOne(lock);
    }
}

bool ChunkDecoder::DecodeOne(std::unique_lock<std::mutex>& lock) {
    while (!m_queue.empty()) {
        const AudioClip* key = m_queue.front();
        m_queue.pop_front();
        auto it = m_jobs.find(key);
        if (it == m_jobs.end() || it->second.state != State::Queued) continue;  // taken meanwhile
        // The job, and the clip it holds, stay while it runs: Take waits for it and nothing
        // else removes a running job.
        Job& job = it->second;
        job.state = State::Running;
        lock.unlock();
        Decoded decoded = Decode(*job.clip);
        decoded.ahead = true;
        lock.lock();
        job.decoded = std::move(decoded);
        job.state = State::Done;
        m_finishedCount.fetch_add(1, std::memory_order_release);
        m_done.notify_all();
        return true;
    }
    return false;
}

}  // namespace engine
