#pragma once

#include <functional>
#include <utility>

/// A two-way connection to a value that lives elsewhere (a setting, another
/// view's state): a view reads it and writes it without owning it.
template<typename T>
class Binding
{
public:
    Binding() = default;
    Binding(std::function<T()> get, std::function<void(T)> set)
        : m_get(std::move(get))
        , m_set(std::move(set))
    {}

    T value() const { return m_get ? m_get() : T{}; }
    void setValue(T value) const
    {
        if (m_set)
            m_set(std::move(value));
    }

private:
    std::function<T()> m_get;
    std::function<void(T)> m_set;
};
