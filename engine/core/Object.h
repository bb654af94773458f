#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

// Base of everything that lives in a scene (objects and components). Each one owns a slot
// in a process-wide table; a weak reference is (slot, generation), so it reads as none as
// soon as the thing it names is gone, without any bookkeeping on the referrer's side.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t slot() const { return m_slot; }
    std::uint32_t generation() const { return m_generation; }

    // Marks the object (a GameObject with its subtree, or one component) for destruction at
    // the end of the current frame. Until then it still exists and takes part in the frame.
    static void Destroy(Object* obj);
    // Destroys at once: the lifecycle calls run inside this call.
    static void DestroyImmediate(Object* obj);
    // Keeps the object's root across scene loads.
    static void DontDestroyOnLoad(Object* obj);

    static Object* Lookup(std::uint32_t slot, std::uint32_t generation);

private:
    std::uint32_t m_slot;
    std::uint32_t m_generation;
};

// A weak reference: reads as none once the object it names has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) {  // NOLINT(google-explicit-constructor): references are made from pointers everywhere
        if (obj) {
            const Object* o = obj;
            m_slot = o->slot();
            m_generation = o->generation();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (m_generation == 0) return nullptr;
        return static_cast<T*>(Object::Lookup(m_slot, m_generation));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return m_slot == o.m_slot && m_generation == o.m_generation; }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace engine
