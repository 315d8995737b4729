#pragma once

#include <utility>

namespace qv {

// A value the program reads where a test must play another part: the call that locks a
// file, the folder a tool is found in, a hook between two steps of a copy. The program
// reads it with `get()`; a test replaces it for as long as an `Override` lives, and the
// `Override` puts the value it found back when it goes, whatever the test did meanwhile.
template <typename T>
class Seam
{
public:
    constexpr explicit Seam(T value)
        : m_value(std::move(value))
    {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    const T& get() const { return m_value; }

    class [[nodiscard]] Override
    {
    public:
        Override(Seam& seam, T value)
            : m_seam(seam)
            , m_before(std::exchange(seam.m_value, std::move(value)))
        {}
        ~Override() { m_seam.m_value = std::move(m_before); }
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Seam& m_seam;
        T m_before;
    };

private:
    T m_value;
};

} // namespace qv
