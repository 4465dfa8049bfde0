#pragma once

#include <functional>
#include <utility>

namespace platform {

class SharedInstancesReset;

/// The process's single instance of a store, behind its `shared()`: made on
/// first use, on the main thread, and kept for the whole run.
///
///     ToastCenter &ToastCenter::shared()
///     {
///         return platform::SharedInstance<ToastCenter>::get([] { return new ToastCenter; });
///     }
///
/// Between test cases the testing library takes every instance down again
/// (SharedInstancesReset), so that the next case makes fresh ones and no
/// case sees the state another left behind.
template<typename T>
class SharedInstance
{
public:
    /// The instance; `make` returns a new T the first time.
    template<typename Make>
    static T &get(Make &&make)
    {
        if (!s_instance) {
            s_instance = std::forward<Make>(make)();
            remember([] { delete std::exchange(s_instance, nullptr); });
        }
        return *s_instance;
    }

private:
    static void remember(std::function<void()> destroy);
    static inline T *s_instance = nullptr;
};

/// Where the instances are remembered, in the order they were made.
class SharedInstances
{
private:
    template<typename>
    friend class SharedInstance;
    friend class SharedInstancesReset;

    static void remember(std::function<void()> destroy);
    /// Destroys every instance, the last made first.
    static void destroyAll();
};

template<typename T>
void SharedInstance<T>::remember(std::function<void()> destroy)
{
    SharedInstances::remember(std::move(destroy));
}

} // namespace platform
