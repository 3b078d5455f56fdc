#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

// One argument of a printf-style format that comes from a data file (a
// language table's text): the argument remembers its kind, so the format's
// conversions can be checked against what the caller really passed.
class FormatArg
{
public:
    enum class Kind
    {
        Integer,
        Float,
        String,
        Pointer,
    };

    template <typename T>
    FormatArg(const T& value)  // NOLINT: implicit on purpose, built from any argument
    {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Plain, bool>)
        {
            m_kind = Kind::Integer;
            m_integer = value ? 1 : 0;
            m_byteSize = static_cast<int>(sizeof(int));
        }
        else if constexpr (std::is_enum_v<Plain>)
        {
            m_kind = Kind::Integer;
            m_integer = static_cast<long long>(value);
            m_byteSize = static_cast<int>(sizeof(Plain));
        }
        else if constexpr (std::is_integral_v<Plain>)
        {
            m_kind = Kind::Integer;
            m_integer = static_cast<long long>(value);
            // Promoted as printf promotes it: nothing narrower than int.
            m_byteSize = static_cast<int>(sizeof(Plain) < sizeof(int) ? sizeof(int) : sizeof(Plain));
        }
        else if constexpr (std::is_floating_point_v<Plain>)
        {
            m_kind = Kind::Float;
            m_real = static_cast<double>(value);
        }
        else if constexpr (std::is_same_v<Plain, std::string>)
        {
            m_kind = Kind::String;
            m_text = value.c_str();
        }
        else if constexpr (std::is_array_v<Plain> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<Plain>>, char>)
        {
            m_kind = Kind::String;
            m_text = value;
        }
        else if constexpr (std::is_pointer_v<Plain> &&
                           std::is_same_v<std::remove_cv_t<std::remove_pointer_t<Plain>>, char>)
        {
            m_kind = Kind::String;
            m_text = value;
        }
        else if constexpr (std::is_pointer_v<Plain> || std::is_null_pointer_v<Plain>)
        {
            m_kind = Kind::Pointer;
            m_pointer = static_cast<const void*>(value);
        }
        else
        {
            static_assert(std::is_pointer_v<Plain>, "FormatArg: no printf conversion takes this type");
        }
    }

    Kind GetKind() const { return m_kind; }
    long long GetInteger() const { return m_integer; }
    // The size printf would read the integer with, for unsigned conversions.
    int GetByteSize() const { return m_byteSize; }
    double GetReal() const { return m_real; }
    const char* GetText() const { return m_text; }
    const void* GetPointer() const { return m_pointer; }

private:
    Kind m_kind = Kind::Integer;
    long long m_integer = 0;
    int m_byteSize = 0;
    double m_real = 0.0;
    const char* m_text = nullptr;
    const void* m_pointer = nullptr;
};

// Formats like snprintf, but only when every conversion of the format finds
// an argument of its kind ("%d" an integer, "%s" a string, "*" widths an
// integer); arguments left over are ignored as printf ignores them. "%n",
// positional arguments and unknown conversions never match. On a mismatch
// out is left alone and the answer is false. The result is cut to
// maxLength characters.
bool FormatChecked(std::string& out, const char* format, std::span<const FormatArg> args, size_t maxLength);
