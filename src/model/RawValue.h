#pragma once

#include <QString>

#include <optional>

/// The case of an enumeration with raw texts (rawValue() and allCases())
/// whose raw text is exactly the given one, case-sensitive; none when no
/// case has it.
template<typename Enumeration>
std::optional<Enumeration> caseWithRawValue(const QString &raw)
{
    for (const Enumeration value : Enumeration::allCases()) {
        if (value.rawValue() == raw)
            return value;
    }
    return std::nullopt;
}
