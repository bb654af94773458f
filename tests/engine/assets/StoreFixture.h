/*
 * Gives each test an empty resource folder and a store that starts from nothing. The store is a
 * shared instance that outlives a single test, so cached assets and pending operations are cleared
 * both before and after.
 */
#pragma once
#include <gtest/gtest.h>

#include "AssetFiles.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/AsyncOperation.h"

namespace assets_test {

// A clean store whose root is <temp>/Resources; files go in with Put("UI/Button.png", ...).
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Store().Reset();
        engine::AsyncOperation::DropAll();
        // Must come after Reset, which forgets the root.
        Store().SetRoot(m_temp.Resolve("Resources"));
    }
    void TearDown() override {
        Store().Reset();
        engine::AsyncOperation::DropAll();
    }

    static engine::ResourcesStore& Store() { return engine::ResourcesStore::Instance(); }
    std::filesystem::path Put(std::string_view resourceFile, const Bytes& bytes) {
        return m_temp.Write("Resources/" + std::string(resourceFile), bytes);
    }
    const TempFolder& Temp() const { return m_temp; }

private:
    TempFolder m_temp;
};

}  // namespace assets_test
