// Event.h: TEvent<Sig>, the platform's single-cast event (method pointer).
// An event is either empty, a bound member function (object + method) or a free callable. It is
// copyable, null-testable and comparable: two events are equal when they are both empty, bind the
// same method of the same object, or are copies of the same free callable. Components rely on this
// to keep a previous handler, call it from their own, and restore it only if it is still theirs.
#pragma once

#include <cstring>
#include <functional>
#include <utility>

namespace kx {

class TObject;

template <class Sig> class TEvent;

template <class R, class... Args> class TEvent<R(Args...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // Bound member function: identity is the object and the method.
    template <class T, class M>
    requires std::is_member_function_pointer_v<R (M::*)(Args...)> TEvent(T* Obj, R (M::*Method)(Args...))
        : FCall([Obj, Method](Args... A) -> R { return (Obj->*Method)(std::forward<Args>(A)...); }),
          FData(static_cast<const void*>(Obj)) {
        static_assert(sizeof(Method) <= sizeof(FCode), "member pointer too large");
        std::memcpy(FCode, &Method, sizeof(Method));
    }

    // Free callable: identity is this construction, shared by its copies.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TEvent> && std::is_invocable_r_v<R, F&, Args...>) TEvent(F&& Fn)
        : FCall(std::forward<F>(Fn)), FData(nullptr), FSerial(NextSerial()) {}

    explicit operator bool() const { return static_cast<bool>(FCall); }
    bool Assigned() const { return static_cast<bool>(FCall); }

    R operator()(Args... A) const { return FCall(std::forward<Args>(A)...); }

    // The object a bound handler belongs to (nullptr for free callables and empty events).
    const void* Data() const { return FData; }

    friend bool operator==(const TEvent& L, const TEvent& R2) {
        if (!L.FCall || !R2.FCall) {
            return !L.FCall && !R2.FCall;
        }
        return L.FData == R2.FData && L.FSerial == R2.FSerial && std::memcmp(L.FCode, R2.FCode, sizeof(L.FCode)) == 0;
    }

private:
    static unsigned long long NextSerial() {
        static unsigned long long Serial = 0;
        return ++Serial;
    }

    std::function<R(Args...)> FCall;
    const void* FData = nullptr;
    unsigned long long FSerial = 0;              // identity of a free callable; 0 for bound methods
    unsigned char FCode[2 * sizeof(void*)] = {}; // bytes of the bound member pointer
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;

} // namespace kx
