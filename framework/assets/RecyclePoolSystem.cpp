/*
 * Hands out pooled scene objects by moving shared items between two vectors of a pool, active and
 * inactive. SetUp reads the configuration first, and a pool is made when its path is first
 * requested. Pools and items keep raw pointers into the entries of m_recycleObjDataFile, so that
 * document has to stay in place while they use it. An item finds its way back through the path in
 * its entry. Expiry in UpdateAllObjs and an explicit return both end in RecyclePool::RecycleObj.
 */
#include "framework/assets/RecyclePoolSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/ResourcesStore.h"
#include "engine/core/Time.h"
#include "framework/assets/TextSystem.h"

namespace Vesk::Basic {

using RecycleObj = RecyclePoolSystem::RecycleObj;
using RecyclePool = RecyclePoolSystem::RecyclePool;

std::string RecyclePoolSystem::m_configurationPath;
std::unique_ptr<RecycleObjDataFile> RecyclePoolSystem::m_recycleObjDataFile;
std::unordered_map<std::string, std::unique_ptr<RecyclePool>> RecyclePoolSystem::m_recyclePoolDic;
std::exception_ptr RecyclePoolSystem::m_setUpError;

namespace detail {
// With both the document and the stored error gone, SetConfigurationPath accepts a path again.
void ResetRecyclePoolSystem() {
    RecyclePoolSystem::m_configurationPath.clear();
    RecyclePoolSystem::m_recyclePoolDic.clear();
    RecyclePoolSystem::m_recycleObjDataFile.reset();
    RecyclePoolSystem::m_setUpError = nullptr;
}
}  // namespace detail

// RecycleObj ------------------------------------------------------------------------------

RecycleObj::RecycleObj(const RecycleObjData* data, engine::GameObject* go)
    : m_go(go), m_data(data), m_liveTimer(data ? data->LiveTime : 0.0f) {}

// For a new object, which Instantiate has already placed. Without an entry the timer keeps its
// value.
void RecycleObj::Init() {
    if (m_data) m_liveTimer = m_data->LiveTime;
    if (engine::GameObject* go = Go()) go->SetActive(true);
}

// For a reused object, which still has the parent and placement of its last use. The parent comes
// first because position and rotation are world values, and activation comes last so that the
// object never becomes active at its old place.
void RecycleObj::Init(engine::Transform* parent, const glm::vec3& worldPos, const glm::quat& qua) {
    if (m_data) m_liveTimer = m_data->LiveTime;
    engine::GameObject* go = Go();
    if (!go) return;
    go->transform().SetParent(parent, true);
    go->transform().SetPosition(worldPos);
    go->transform().SetRotation(qua);
    go->SetActive(true);
}

// With LiveTime 1.5 and frames of 0.5 the timer goes 1.0, 0.5, 0.0, and the third call gives true.
// A LiveTime of 0 runs out at the first update.
bool RecycleObj::UpdateObj(float deltaTime) {
    m_liveTimer -= deltaTime;
    return m_liveTimer <= 0.0f;
}

void RecycleObj::Recycle() {
    if (engine::GameObject* go = Go()) go->SetActive(false);
}

// Works on items the game still holds too: their Data() turns null, which is how RecycleObjToPool
// later recognises and refuses them.
void RecycleObj::ClearData() {
    if (engine::GameObject* go = Go()) engine::Object::Destroy(go);
    m_data = nullptr;
}

// RecyclePool -----------------------------------------------------------------------------

RecyclePool::RecyclePool(std::shared_ptr<const engine::Template> prefab, const RecycleObjData* data)
    : m_prefab(std::move(prefab)), m_data(data) {
    // Checked before the cast below, where -1 would become the largest std::size_t.
    if (data->CacheMaxCount < 0)
        throw std::out_of_range("RecyclePool: CacheMaxCount " + std::to_string(data->CacheMaxCount) + " of \"" +
                                data->PrefabPath.value_or("") + "\" is negative");
    m_inactiveStack.reserve(static_cast<std::size_t>(data->CacheMaxCount));
}

std::shared_ptr<RecycleObj> RecyclePool::GetObj(engine::Transform* parent, const glm::vec3& worldPos,
                                                const glm::quat& qua) {
    // Each destroyed item is popped and dropped here, so the loop ends with a live object or an
    // empty stack.
    while (!m_inactiveStack.empty()) {
        std::shared_ptr<RecyclePoolSystem::RecycleObj> item = std::move(m_inactiveStack.back());
        m_inactiveStack.pop_back();
        // A scene load may have destroyed it while it waited.
        if (!item->Go()) continue;
        m_activeList.push_back(item);
        item->Init(parent, worldPos, qua);
        return item;
    }
    // Runs before the lists are touched, so a failed instantiation leaves no item behind.
    engine::GameObject* go = engine::Instantiate(m_prefab, worldPos, qua, parent);
    auto item = std::make_shared<RecyclePoolSystem::RecycleObj>(m_data, go);
    m_activeList.push_back(item);
    item->Init();
    return item;
}

bool RecyclePool::RecycleObj(const std::shared_ptr<RecyclePoolSystem::RecycleObj>& obj) {
    // Compares pointers, so a second return of the same item finds nothing and gives false instead
    // of stacking it twice.
    const auto found = std::find(m_activeList.begin(), m_activeList.end(), obj);
    if (found == m_activeList.end()) return false;
    m_activeList.erase(found);
    m_inactiveStack.push_back(obj);
    obj->Recycle();
    return true;
}

void RecyclePool::UpdateAllObjs() {
    const float deltaTime = engine::Time::deltaTime();
    // Backwards, so that items can leave the list during the pass.
    for (std::size_t i = m_activeList.size(); i-- > 0;) {
        // A copy of the pointer, since RecycleObj erases the list's own element before it uses its
        // argument. Going backwards, removing index 1 of 3 only shifts the former index 2, which
        // has been visited already.
        std::shared_ptr<RecyclePoolSystem::RecycleObj> item = m_activeList[i];
        if (!item->Go()) {
            m_activeList.erase(m_activeList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (item->UpdateObj(deltaTime)) RecycleObj(item);
    }
}

// Leaves the pool without template or entry, so it is meant to be discarded afterwards, as
// ClearRecyclePool does.
void RecyclePool::ClearAllObjs() {
    for (std::size_t i = m_activeList.size(); i-- > 0;) {
        m_activeList[i]->ClearData();
        m_activeList.erase(m_activeList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    while (!m_inactiveStack.empty()) {
        m_inactiveStack.back()->ClearData();
        m_inactiveStack.pop_back();
    }
    m_prefab.reset();
    m_data = nullptr;
}

// RecyclePoolSystem -----------------------------------------------------------------------

void RecyclePoolSystem::SetConfigurationPath(std::string resourcePath) {
    if (m_recycleObjDataFile || m_setUpError)
        throw std::logic_error("RecyclePoolSystem: the configuration is read already, from \"" + m_configurationPath + "\"");
    m_configurationPath = std::move(resourcePath);
}

void RecyclePoolSystem::SetUp() {
    // A stored document marks success and a stored error marks failure; with neither, the
    // configuration has yet to be read.
    if (m_recycleObjDataFile) return;
    if (m_setUpError) std::rethrow_exception(m_setUpError);
    try {
        std::unique_ptr<RecycleObjDataFile> file = TextSystem::ReadFromResourcesPath<RecycleObjDataFile>(m_configurationPath);
        if (!file || !file->RecycleObjArray)
            throw std::runtime_error("RecyclePoolSystem: the configuration \"" + m_configurationPath +
                                     "\" has no RecycleObjArray element");
        m_recyclePoolDic.reserve(file->RecycleObjArray->size());
        // Assigned last, so the document is set only once the element is known to exist. Moving
        // the unique_ptr leaves the entries at their addresses.
        m_recycleObjDataFile = std::move(file);
    } catch (...) {
        m_setUpError = std::current_exception();
        throw;
    }
}

std::shared_ptr<RecycleObj> RecyclePoolSystem::GetRecycleOjbFromPool(const std::string& prefabPath,
                                                                    engine::Transform* parent, const glm::vec3& worldPos,
                                                                    const glm::quat& qua) {
    SetUp();
    auto pool = m_recyclePoolDic.find(prefabPath);
    if (pool == m_recyclePoolDic.end()) {
        // Loaded straight from the store, so a store error reaches the caller instead of becoming
        // null as in ResourceSystem.
        std::shared_ptr<const engine::Template> prefab = engine::ResourcesStore::Instance().Load<engine::Template>(prefabPath);
        // By reference, because the pool keeps the entry's address. An entry without PrefabPath
        // equals no path, and of several entries with the same path the first one counts.
        for (const RecycleObjData& entry : *m_recycleObjDataFile->RecycleObjArray) {
            if (entry.PrefabPath != prefabPath) continue;
            pool = m_recyclePoolDic.emplace(prefabPath, std::make_unique<RecyclePool>(std::move(prefab), &entry)).first;
            break;
        }
    }
    if (pool == m_recyclePoolDic.end()) throw std::runtime_error("GetPoolOjb() is error! prefabPath=" + prefabPath);
    return pool->second->GetObj(parent, worldPos, qua);
}

// The entry is needed to find the pool, so an item without one is refused before the lookup.
bool RecyclePoolSystem::RecycleObjToPool(const std::shared_ptr<RecycleObj>& obj) {
    SetUp();
    if (!obj || !obj->Data() || !obj->Data()->PrefabPath) return false;
    const auto pool = m_recyclePoolDic.find(*obj->Data()->PrefabPath);
    if (pool == m_recyclePoolDic.end()) return false;
    return pool->second->RecycleObj(obj);
}

void RecyclePoolSystem::UpdateRecyclePools() {
    SetUp();
    for (auto& [path, pool] : m_recyclePoolDic) pool->UpdateAllObjs();
}

void RecyclePoolSystem::ClearRecyclePool(const std::string& prefabPath) {
    SetUp();
    const auto pool = m_recyclePoolDic.find(prefabPath);
    if (pool == m_recyclePoolDic.end()) return;
    // Has to come before the erase: dropping the pool alone would leave its objects in the scene.
    pool->second->ClearAllObjs();
    m_recyclePoolDic.erase(pool);
}

// Skips SetUp, so looking neither reads the configuration nor raises its error. A configured path
// gives null until its first object is requested.
const RecyclePool* RecyclePoolSystem::FindPool(const std::string& prefabPath) {
    const auto pool = m_recyclePoolDic.find(prefabPath);
    return pool == m_recyclePoolDic.end() ? nullptr : pool->second.get();
}

}  // namespace Vesk::Basic
