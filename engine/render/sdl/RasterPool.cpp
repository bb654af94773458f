#include "engine/render/sdl/RasterPool.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/core/Workers.h"
#include "engine/image/ImageDecoder.h"
#include "engine/render/sdl/RasterDiskCache.h"

namespace engine {

RasterPool::RasterPool(int threads, RasterDiskCache* disk) : m_disk(disk) {
    if (threads == kSliced) {
        // One job per step, so the loop can stop between pictures when its time is up.
        m_sliceStep = workers::AddStep([this] {
            std::unique_lock lock(m_mutex);
            return RunOne(lock);
        });
        return;
    }
    // SDL keeps each thread's error text (a picture that failed to decode sets one) until the
    // thread hands it back, which its own threads do as they end and these must do themselves.
    for (int i = 0; i < threads; ++i)
        m_workers.emplace_back([this] {
            Work();
            SDL_TLSCleanup();
        });
}

RasterPool::~RasterPool() {
    if (m_sliceStep) workers::RemoveStep(m_sliceStep);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

int RasterPool::DefaultThreads() {
    if (const char* set = std::getenv("VESK_RASTER_THREADS"); set && *set) {
        char* end = nullptr;
        const long n = std::strtol(set, &end, 10);
        if (*end == '\0' && n >= 0) return static_cast<int>(std::min(n, 16L));
    }
    if (!workers::Threaded()) return kSliced;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 3);
}

namespace {

// How pressing a job is: the frame being drawn, then the loaded scenes, then another scene.
int Rank(PrepareFor use) {
    switch (use) {
        case PrepareFor::ThisFrame:
            return 2;
        case PrepareFor::LaterScreen:
            return 1;
        case PrepareFor::AnotherScene:
            break;
    }
    return 0;
}

std::size_t BytesOf(const RasterPool::Raster& raster) {
    return raster.pixels ? static_cast<std::size_t>(raster.pixels->pitch) * static_cast<std::size_t>(raster.pixels->h) : 0;
}

}  // namespace

void RasterPool::Submit(const std::shared_ptr<Texture>& texture, int width, int height, PrepareFor use) {
    if ((m_workers.empty() && !m_sliceStep) || !texture) return;
    // Another scene's pictures are made only for its load to read from disk.
    if (use == PrepareFor::AnotherScene && !m_disk) return;
    const Key key{texture.get(), width, height};
    {
        const std::lock_guard lock(m_mutex);
        const auto [job, made] = m_jobs.try_emplace(key, Job{texture, State::Queued, {}, use});
        if (!made) {
            // Asked for again by a screen nearer to showing: it goes before the others still
            // queued at its new rank, and one already started is kept as that rank's are.
            if (Rank(use) <= Rank(job->second.use)) return;
            job->second.use = use;
            if (job->second.state != State::Queued) return;
        }
        (use == PrepareFor::ThisFrame ? m_urgent : use == PrepareFor::LaterScreen ? m_queue : m_elsewhere).push_back(key);
        if (use == PrepareFor::ThisFrame) m_frameWaits = true;
    }
    m_wake.notify_one();
}

std::optional<RasterPool::Raster> RasterPool::Take(const Texture& texture, int width, int height) {
    const Key key{&texture, width, height};
    std::unique_lock lock(m_mutex);
    auto found = m_jobs.find(key);
    if (found == m_jobs.end()) return std::nullopt;
    if (found->second.state == State::Queued) {
        // Nobody has started it: making it here is sooner than waiting for a worker to get to it.
        std::shared_ptr<Texture> held = std::move(found->second.texture);
        m_jobs.erase(found);
        lock.unlock();
        return Make(*held, width, height, m_disk);
    }
    m_done.wait(lock, [&] { return found->second.state == State::Done; });
    m_readyBytes -= BytesOf(found->second.raster);
    Raster raster = std::move(found->second.raster);
    std::shared_ptr<Texture> held = std::move(found->second.texture);
    m_jobs.erase(found);
    lock.unlock();
    // Another scene's picture the disk refused: nothing to hand over, the caller makes it.
    if (!raster.pixels && !raster.onDisk && raster.error.empty()) return std::nullopt;
    return raster;
}

void RasterPool::FrameShown() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_frameWaits) return;
        m_frameWaits = false;
    }
    m_wake.notify_all();
}

void RasterPool::Drain() {
    // Nobody shows a frame while this waits.
    FrameShown();
    std::unique_lock lock(m_mutex);
    if (m_sliceStep) {
        while (RunOne(lock)) {
        }
        return;
    }
    m_done.wait(lock, [&] {
        return m_writing == 0 &&
               std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& job) { return job.second.state == State::Done; });
    });
}

void RasterPool::DropUnclaimed() {
    std::vector<Job> released;  // let go outside the lock
    const std::lock_guard lock(m_mutex);
    const auto release = [&](std::map<Key, Job>::iterator it) {
        if (it->second.state == State::Done) m_readyBytes -= BytesOf(it->second.raster);
        released.push_back(std::move(it->second));
        return m_jobs.erase(it);
    };
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        const Job& job = it->second;
        // Another scene's picture is done once it is on disk (or cannot be made: its load will
        // say why); the others, once the job's own reference to the asset is the last one.
        const bool over = job.use == PrepareFor::AnotherScene ? job.state == State::Done && !job.raster.pixels
                                                              : job.state != State::Running && job.texture.use_count() == 1;
        it = over ? release(it) : std::next(it);
    }
    const auto stale = [&](const Key& key) {
        const auto found = m_jobs.find(key);
        return found == m_jobs.end() || found->second.state != State::Done;
    };
    while (!m_finished.empty() && stale(m_finished.front())) m_finished.pop_front();
    // A screen prepared but never shown must not hold its pictures for the rest of the run.
    while (m_readyBytes > kMaxReadyBytes && !m_finished.empty()) {
        const auto oldest = m_jobs.find(m_finished.front());
        m_finished.pop_front();
        if (oldest != m_jobs.end() && oldest->second.state == State::Done) release(oldest);
    }
}

std::size_t RasterPool::jobCount() const {
    const std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

std::size_t RasterPool::readyBytes() const {
    const std::lock_guard lock(m_mutex);
    return m_readyBytes;
}

RasterPool::Raster RasterPool::Make(const Texture& texture, int width, int height, RasterDiskCache* disk) {
    bool fresh = false;
    Raster raster = Decode(texture, width, height, disk, true, fresh);
    // Kept for a later launch; a cache that goes with this run would never give it back.
    if (fresh && disk && disk->outlivesRun()) disk->Write(texture.bytes(), width, height, raster.pixels.get(), raster.opaque);
    return raster;
}

RasterPool::Raster RasterPool::Decode(const Texture& texture, int width, int height, RasterDiskCache* disk, bool inBands,
                                     bool& fresh) {
    Raster raster;
    fresh = false;
    try {
        if (disk) {
            if (std::optional<RasterDiskCache::Pixels> known = disk->Read(texture.bytes(), width, height)) {
                raster.pixels = std::move(known->surface);
                raster.opaque = known->opaque;
                return raster;
            }
        }
        raster.pixels = inBands ? ImageDecoder::Decode(texture, width, height) : ImageDecoder::Decode(texture, width, height, 1);
        raster.opaque = ImageDecoder::IsOpaque(raster.pixels.get());
        fresh = true;
    } catch (const std::exception& e) {
        raster.pixels.reset();
        raster.error = e.what();
    }
    return raster;
}

PrepareFor RasterPool::UseOf(const Key& key) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_jobs.find(key);
    return found != m_jobs.end() ? found->second.use : PrepareFor::AnotherScene;
}

bool RasterPool::MayStart() const {
    const bool othersMayStart = m_urgentRunning == 0 && !m_frameWaits;
    return !m_urgent.empty() || (othersMayStart && (!m_queue.empty() || (!m_elsewhere.empty() && m_elsewhereRunning == 0)));
}

void RasterPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || MayStart(); });
        if (m_stopping) return;
        RunOne(lock);
    }
}

bool RasterPool::RunOne(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (!MayStart()) return false;
        std::deque<Key>& queue = !m_urgent.empty() ? m_urgent : !m_queue.empty() ? m_queue : m_elsewhere;
        const Key key = queue.front();
        queue.pop_front();
        const auto found = m_jobs.find(key);
        // Taken by the drawing thread meanwhile, forgotten, or queued twice (made urgent).
        if (found == m_jobs.end() || found->second.state != State::Queued) continue;
        Run(lock, found);
        return true;
    }
}

void RasterPool::Run(std::unique_lock<std::mutex>& lock, std::map<Key, Job>::iterator found) {
    const Key key = found->first;
    found->second.state = State::Running;
    const bool urgent = found->second.use == PrepareFor::ThisFrame;
    const bool elsewhere = found->second.use == PrepareFor::AnotherScene;
    if (urgent) ++m_urgentRunning;
    if (elsewhere) ++m_elsewhereRunning;
    // The job holds the asset while it runs; once it is done the asset may go at any time.
    const Texture& texture = *found->second.texture;
    const int width = std::get<1>(key), height = std::get<2>(key);
    lock.unlock();
    Raster raster;
    bool fresh = false;
    if (m_disk && m_disk->Has(texture.bytes(), width, height))
        raster.onDisk = true;
    else
        raster = Decode(texture, width, height, m_disk, urgent, fresh);
    // Pixels for later go to disk before they count as done, and are let go: held until a
    // screen took them, they would sit beside their texture, and beside those of pictures
    // that never show. Only a picture the frame being drawn waits for (it may have become one
    // since it was started) is handed over at once, and written from the same pixels after.
    // When read rather than made, another process put the raster on disk meanwhile.
    const PrepareFor use = UseOf(key);
    if (raster.pixels && m_disk && use != PrepareFor::ThisFrame) {
        const bool stored = !fresh || m_disk->Write(texture.bytes(), width, height, raster.pixels.get(), raster.opaque);
        // Another scene's picture the disk refused is not kept either: its load makes it.
        if (stored || use == PrepareFor::AnotherScene) {
            raster.pixels.reset();
            raster.onDisk = stored;
        }
        fresh = false;
    }
    raster.ahead = true;
    // Written once the raster is handed over, so the frame does not wait for the write; only for
    // a later launch, so not where the cache goes with this run.
    SharedSurface forDisk;
    std::vector<unsigned char> content;
    if (fresh && m_disk && m_disk->outlivesRun() && raster.pixels) {
        forDisk = raster.pixels;
        content = texture.bytes();
    }
    const bool opaque = raster.opaque;
    lock.lock();
    m_readyBytes += BytesOf(raster);
    found->second.raster = std::move(raster);
    found->second.state = State::Done;
    m_finished.push_back(key);
    m_done.notify_all();
    if (urgent && --m_urgentRunning == 0) m_wake.notify_all();
    if (elsewhere && --m_elsewhereRunning == 0) m_wake.notify_one();
    if (!forDisk) return;
    ++m_writing;
    lock.unlock();
    const bool written = m_disk->Write(content, width, height, forDisk.get(), opaque);
    forDisk.reset();  // the last holder when the frame took its copy already
    lock.lock();
    --m_writing;
    m_done.notify_all();
    // Stored: pixels nobody has taken yet wait on disk from now on rather than in memory.
    const auto still = m_jobs.find(key);
    if (written && still != m_jobs.end() && still->second.state == State::Done && still->second.raster.pixels) {
        m_readyBytes -= BytesOf(still->second.raster);
        still->second.raster.pixels.reset();
        still->second.raster.onDisk = true;
    }
}

}  // namespace engine
