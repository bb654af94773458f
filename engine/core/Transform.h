#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

// Placement of an object in its parent's space, and the place of the object in the hierarchy.
// Every GameObject has exactly one, as a member; the children are owned here.
class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_owner; }

    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p) {
        m_localPosition = p;
        Touch();
    }
    void SetLocalRotation(const glm::quat& q) {
        m_localRotation = glm::normalize(q);
        Touch();
    }
    void SetLocalScale(const glm::vec3& s) {
        m_localScale = s;
        Touch();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    // The world scale as far as a scale can express it (exact without rotated non-uniform parents).
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    glm::mat4 localToWorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    Transform* parent() const { return m_parent; }
    Transform& root();
    std::size_t childCount() const { return m_children.size(); }
    Transform& GetChild(std::size_t index) const;
    // Moves this object under `newParent` (the scene root when null), as its last child.
    // With worldPositionStays the world position, rotation and (lossy) scale are kept;
    // without, the local values are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    // The descendant at a "/"-separated path of child names, inactive ones included; null when
    // there is none. An empty path, or an empty name between slashes, names nothing.
    Transform* Find(std::string_view path) const;

    // Change stamps, for services that mirror world placement (colliders): every change of a
    // transform's local placement or parent takes a new, larger stamp from one process-wide
    // counter. A world placement is unchanged since stamp S while worldStamp() <= S.
    std::uint64_t stamp() const { return m_stamp; }
    std::uint64_t worldStamp() const;
    static std::uint64_t latestStamp();
    // The transforms whose local placement or parent changed since the last call (each once),
    // for the one service that mirrors world placement (the physics world), so that it looks
    // at what moved rather than at every object. False, with nothing listed, when more moved
    // than the list keeps (a world being built): then anything may have moved.
    static bool TakeMoved(std::vector<Transform*>& moved);

private:
    void Touch();

    friend class GameObject;
    friend class Scene;
    friend class Engine;

    GameObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    std::uint64_t m_stamp = NextStamp();
    std::ptrdiff_t m_movedAt = -1;  // where it stands in the list of moved transforms

    static std::uint64_t NextStamp();
};

}  // namespace engine
