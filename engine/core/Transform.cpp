/*
 * Keeps the transform tree and turns local values into world ones. Only local position, rotation
 * and scale are stored; world values are worked out by walking up the parents at each call.
 * Parents own their children, and scenes own the roots, so SetParent and SetSiblingIndex move
 * ownership as well as links. Changes of position, rotation or parent go through Touch, which
 * gives the transform a fresh stamp and lists it for TakeMoved.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {
// Shared by all transforms and only ever counted up, so a larger stamp means a later change.
std::uint64_t g_lastStamp = 0;

// The moved transforms since the physics world last asked; past kMaxMoved the list gives up
// until it is next asked, so a game that never asks keeps no more than that.
constexpr std::size_t kMaxMoved = 4096;
// Each listed transform holds its own index here in m_movedAt, or -1 when it is not listed, so
// entries must not shift while the list is in use.
std::vector<Transform*> g_moved;
bool g_movedOverflow = false;
}  // namespace

std::uint64_t Transform::NextStamp() { return ++g_lastStamp; }
std::uint64_t Transform::latestStamp() { return g_lastStamp; }

// Lists a transform once however often it moves. When a further one moves with 4096 entries
// already there, the list is dropped, each index goes back to -1, and later moves take only a
// stamp until TakeMoved. Children are not listed along with their parent.
void Transform::Touch() {
    m_stamp = NextStamp();
    if (m_movedAt >= 0 || g_movedOverflow) return;
    if (g_moved.size() >= kMaxMoved) {
        for (Transform* t : g_moved)
            if (t) t->m_movedAt = -1;
        g_moved.clear();
        g_movedOverflow = true;
        return;
    }
    m_movedAt = static_cast<std::ptrdiff_t>(g_moved.size());
    g_moved.push_back(this);
}

Transform::~Transform() {
    // Blanks the entry instead of erasing it, which would make the indices held by later entries
    // wrong.
    if (m_movedAt >= 0) g_moved[static_cast<std::size_t>(m_movedAt)] = nullptr;
}

// Appends the moved transforms to the given list and starts a new round. False means too many
// moved to list: nothing was appended, and the caller must take it that any transform may have
// moved.
bool Transform::TakeMoved(std::vector<Transform*>& moved) {
    const bool listed = !g_movedOverflow;
    for (Transform* t : g_moved) {
        if (!t) continue;
        t->m_movedAt = -1;
        if (listed) moved.push_back(t);
    }
    g_moved.clear();
    g_movedOverflow = false;
    return listed;
}

// The newest stamp on the way up to the root. With an own stamp of 5 and a parent's of 9 it gives
// 9, so a parent's move shows in its children though they were never touched.
std::uint64_t Transform::worldStamp() const {
    std::uint64_t newest = m_stamp;
    for (const Transform* t = m_parent; t; t = t->m_parent) newest = std::max(newest, t->m_stamp);
    return newest;
}

glm::mat4 Transform::localToWorldMatrix() const {
    // Applied from right to left: scale first, then rotation, then translation, and after that the
    // parent's matrix.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

glm::quat Transform::rotation() const {
    return m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}

// A plain product per axis that takes no account of rotations between the levels, so it is not
// exact when a turned child sits under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 1.0f));
}

void Transform::SetPosition(const glm::vec3& world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
    Touch();
}

void Transform::SetRotation(const glm::quat& world) {
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * world : world);
    Touch();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

Transform& Transform::GetChild(std::size_t index) const {
    if (index >= m_children.size())
        throw std::out_of_range("GetChild: index " + std::to_string(index) + " of " + m_owner->name() + " with " +
                                std::to_string(m_children.size()) + " children");
    return m_children[index]->transform();
}

// A transform counts as a child of itself here; SetParent relies on that to refuse a transform as
// its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == m_parent) return;
    if (newParent && newParent->IsChildOf(*this))
        throw std::invalid_argument("SetParent: " + m_owner->name() + " cannot go under its own descendant");

    // The world pose must be read before the links change, since it is worked out through the old
    // parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    // Take ownership out of the old place: the parent's children or the scene's roots.
    std::unique_ptr<GameObject> owned;
    Scene* scene = m_owner->scene();
    if (m_parent) {
        auto& kids = m_parent->m_children;
        auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == m_owner; });
        owned = std::move(*it);
        kids.erase(it);
    } else {
        owned = scene->TakeRoot(*m_owner);
    }

    if (newParent) {
        m_parent = newParent;
        newParent->m_children.push_back(std::move(owned));
    } else {
        m_parent = nullptr;
        scene->AddRoot(std::move(owned), scene->rootCount());
    }
    // Needed even when the local values stay as they are: the fresh stamp makes worldStamp rise
    // although the new ancestors may all have older stamps.
    Touch();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = m_parent ? m_parent->lossyScale() : glm::vec3(1.0f);
        // Divides out the new parent's scale: a world scale of 6 under a parent of 2 gives 3
        // locally. An axis on which the parent's scale is zero gets 0 instead of a division by
        // zero.
        m_localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                                 parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                                 parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f);
    }

    // Moving under an inactive parent (or out from under one) changes activity in the hierarchy.
    GameObject& go = *m_owner;
    const bool parentActive = !m_parent || m_parent->gameObject().activeInHierarchy();
    if ((go.activeSelf() && parentActive) != go.activeInHierarchy()) {
        // Each object reads the flag of its parent, so parents have to be visited before their
        // children.
        go.Visit(true, [](GameObject& o) {
            const Transform* p = o.transform().parent();
            o.m_activeInHierarchy = o.activeSelf() && (!p || p->gameObject().activeInHierarchy());
            return true;
        });
        if (Engine::Exists()) Engine::Current().RefreshTree(go);
    }
}

std::size_t Transform::GetSiblingIndex() const {
    if (m_parent) {
        const auto& kids = m_parent->m_children;
        for (std::size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == m_owner) return i;
        return 0;
    }
    const Scene* s = m_owner->scene();
    return s ? s->IndexOf(*m_owner) : 0;
}

// The index counts the siblings without this one: in A, B, C, moving A to 1 gives B, A, C. Among
// children, an index past the end means last.
void Transform::SetSiblingIndex(std::size_t index) {
    if (m_parent) {
        auto& kids = m_parent->m_children;
        const std::size_t from = GetSiblingIndex();
        auto owned = std::move(kids[from]);
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(from));
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(std::min(index, kids.size())), std::move(owned));
        return;
    }
    if (Scene* s = m_owner->scene()) {
        auto owned = s->TakeRoot(*m_owner);
        s->AddRoot(std::move(owned), index);
    }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(SIZE_MAX); }

// Follows child names separated by slashes: "arm/hand" looks for "arm" among the children, then
// for "hand" below it. An empty name, as in "arm/" or "/arm", finds nothing.
Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Transform* at = this;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view name = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (name.empty()) return nullptr;
        const Transform* next = nullptr;
        // The first child with the name is taken and there is no going back, so a path that exists
        // only under a second child of the same name is not found.
        for (const auto& child : at->m_children)
            if (child->name() == name) {
                next = &child->transform();
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) return const_cast<Transform*>(at);
        start = slash + 1;
    }
}

}  // namespace engine
