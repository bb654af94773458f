#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Vesk::Basic {

// The framework's callback values without result, taking zero to three arguments:
// MyAction<> (none), MyAction<T>, MyAction<T1, T2>, MyAction<T1, T2, T3>.
//
// A value is either none or an ordered, non-empty list of targets. Values are immutable:
// Combine and Remove make new values, so a copy taken before a call runs (an event bus
// publication, a hook run) is not changed by handlers that subscribe or unsubscribe.
//
// Two targets are equal when they call the same function on the same bound object:
//   MyAction<>(&FreeFunction)                 the function itself
//   MyAction<>(object, &Class::Method)        the member function and the object
//   MyAction<>([] { ... })                    a lambda without captures: its function
//   MyAction<>([&] { ... })                   any other callable: C++ cannot compare those,
//                                             so each such value is its own function, and
//                                             only copies of it compare equal to it
template <class... Args>
class MyAction {
    static_assert(sizeof...(Args) <= 3, "MyAction takes at most three arguments");

public:
    // Identifies a target's function and bound object for equality.
    struct Identity {
        const std::type_info* functionType = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> functionBytes{};
        const void* object = nullptr;
        std::uint64_t callableId = 0;  // for callables without a comparable function

        bool operator==(const Identity& o) const {
            return *functionType == *o.functionType && functionBytes == o.functionBytes && object == o.object &&
                   callableId == o.callableId;
        }
    };
    struct Target {
        std::function<void(Args...)> call;
        Identity identity;
    };

    MyAction() = default;
    MyAction(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): none reads as nullptr

    MyAction(void (*function)(Args...)) {  // NOLINT(google-explicit-constructor): functions convert as delegates do
        if (!function) return;
        Identity id = IdentityOf(function, nullptr);
        MakeSingle(std::function<void(Args...)>(function), id);
    }

    template <class C, class Base>
    MyAction(C* object, void (Base::*method)(Args...)) {
        static_assert(std::is_base_of_v<Base, C>, "the method must belong to the object's class");
        if (!object || !method) return;
        Base* bound = object;
        Identity id = IdentityOf(method, bound);
        MakeSingle([bound, method](Args... args) { (bound->*method)(std::forward<Args>(args)...); }, id);
    }

    // Any other callable. One without captures is its function (as the function pointer it
    // converts to); one with captures is a function of its own, see above.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, MyAction> &&
                                                !std::is_pointer_v<std::decay_t<F>> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_r_v<void, F&, Args...>>>
    MyAction(F&& callable) {  // NOLINT(google-explicit-constructor): callables convert as delegates do
        if constexpr (std::is_convertible_v<std::decay_t<F>, void (*)(Args...)>) {
            void (*function)(Args...) = callable;
            MakeSingle(std::function<void(Args...)>(function), IdentityOf(function, nullptr));
        } else {
            Identity id;
            id.functionType = &typeid(std::decay_t<F>);
            id.callableId = NextCallableId();
            MakeSingle(std::function<void(Args...)>(std::forward<F>(callable)), id);
        }
    }

    bool IsNone() const { return !m_targets; }
    explicit operator bool() const { return !IsNone(); }
    std::size_t TargetCount() const { return m_targets ? m_targets->size() : 0; }

    // The targets of a followed by those of b; when one is none, the other.
    static MyAction Combine(const MyAction& a, const MyAction& b) {
        if (a.IsNone()) return b;
        if (b.IsNone()) return a;
        auto list = std::make_shared<std::vector<Target>>(*a.m_targets);
        list->insert(list->end(), b.m_targets->begin(), b.m_targets->end());
        return MyAction(std::move(list));
    }

    // Takes the last contiguous run of b's targets out of a; a unchanged when there is none.
    static MyAction Remove(const MyAction& a, const MyAction& b) {
        if (a.IsNone() || b.IsNone()) return a;
        const std::vector<Target>& whole = *a.m_targets;
        const std::vector<Target>& run = *b.m_targets;
        if (run.size() > whole.size()) return a;
        for (std::size_t start = whole.size() - run.size() + 1; start-- > 0;) {
            if (!RunAt(whole, run, start)) continue;
            if (run.size() == whole.size()) return MyAction();
            auto list = std::make_shared<std::vector<Target>>();
            list->reserve(whole.size() - run.size());
            list->insert(list->end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(start));
            list->insert(list->end(), whole.begin() + static_cast<std::ptrdiff_t>(start + run.size()), whole.end());
            return MyAction(std::move(list));
        }
        return a;
    }

    // Calls every target in list order. A target that throws ends the call there.
    void Invoke(Args... args) const {
        if (!m_targets) return;
        // Holding the list keeps it alive even if a target replaces the value it was called on.
        const std::shared_ptr<const std::vector<Target>> targets = m_targets;
        for (const Target& t : *targets) t.call(args...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    MyAction& operator+=(const MyAction& other) { return *this = Combine(*this, other); }
    MyAction& operator-=(const MyAction& other) { return *this = Remove(*this, other); }

    // Equal when both are none or both hold equal targets in the same order.
    bool operator==(const MyAction& o) const {
        if (IsNone() || o.IsNone()) return IsNone() == o.IsNone();
        if (m_targets->size() != o.m_targets->size()) return false;
        for (std::size_t i = 0; i < m_targets->size(); ++i)
            if (!((*m_targets)[i].identity == (*o.m_targets)[i].identity)) return false;
        return true;
    }

private:
    explicit MyAction(std::shared_ptr<const std::vector<Target>> targets) : m_targets(std::move(targets)) {}

    void MakeSingle(std::function<void(Args...)> call, const Identity& id) {
        m_targets = std::make_shared<const std::vector<Target>>(std::vector<Target>{Target{std::move(call), id}});
    }

    template <class Fn>
    static Identity IdentityOf(Fn function, const void* object) {
        static_assert(sizeof(Fn) <= sizeof(Identity::functionBytes), "function pointer too wide to compare");
        Identity id;
        id.functionType = &typeid(Fn);
        std::memcpy(id.functionBytes.data(), &function, sizeof(Fn));
        id.object = object;
        return id;
    }

    static bool RunAt(const std::vector<Target>& whole, const std::vector<Target>& run, std::size_t start) {
        for (std::size_t i = 0; i < run.size(); ++i)
            if (!(whole[start + i].identity == run[i].identity)) return false;
        return true;
    }

    static std::uint64_t NextCallableId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }

    std::shared_ptr<const std::vector<Target>> m_targets;
};

}  // namespace Vesk::Basic
