/*
 * Resets the static error, log and scene-list state around each test, so that one test's leftovers
 * do not reach the next engine.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace testing_support {

// A fresh engine per test, ticked by hand at a fixed frame time.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        engine::CaughtErrors::Reset();
        engine::Log::SetEnabled(true);
        m_engine = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        // The engine goes first, so its destructor runs while the test's build list is still set.
        m_engine.reset();
        engine::SceneManager::SetBuildList({});
        engine::Log::SetEnabled(true);
    }

    void Frame(double dt = kFrame) { m_engine->Tick(dt); }
    // Frames(60) at the default step advances about one second; zero or a negative n ticks
    // nothing.
    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    engine::Engine& Eng() { return *m_engine; }

    std::unique_ptr<engine::Engine> m_engine;
};

}  // namespace testing_support
