/*
 * Reads numbers out of stored or typed values, fits them to a parameter's range, and saves XML by
 * way of a temporary file. storedNumber answers NaN for whatever holds no number, and
 * legalPlainValue turns NaN into the parameter's default, so the two chain without a separate
 * error path. The XML writer shares no state with them.
 */
#include "shared/StoredValues.h"

#include <cmath>
#include <limits>

namespace cindral
{

namespace
{
    // No stored number needs a longer exponent; JUCE's reader overflows its int on long ones.
    constexpr int kMaxExponentDigits = 4;

    bool isAsciiDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    /** An optional sign, digits with at most one decimal point, an optional exponent. */
    bool isDecimalNumber (const juce::String& text)
    {
        // skipDigits holds this pointer by reference, so each call moves the one read position on.
        auto p = text.getCharPointer();
        const auto skipDigits = [&p]
        {
            int count = 0;
            for (; isAsciiDigit (*p); ++p)
                ++count;
            return count;
        };

        if (*p == '+' || *p == '-')
            ++p;

        auto digits = skipDigits();
        if (*p == '.')
        {
            ++p;
            digits += skipDigits();
        }

        // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "+" do
        // not.
        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (const auto exponentDigits = skipDigits(); exponentDigits == 0 || exponentDigits > kMaxExponentDigits)
                return false;
        }

        return p.isEmpty();
    }
}

double storedNumber (const juce::var& storedValue)
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

    if (storedValue.isString())
    {
        const auto text = storedValue.toString().trim();
        return isDecimalNumber (text) ? text.getDoubleValue() : notANumber;
    }

    return storedValue.isInt() || storedValue.isInt64() || storedValue.isDouble() || storedValue.isBool()
         ? static_cast<double> (storedValue)
         : notANumber;
}

bool writeXmlWhole (const juce::XmlElement& xml, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        // The size on disk is compared with the stream's position after the flush, and the inner
        // block closes the stream before the file is moved.
        xml.writeTo (out);
        out.flush();
        if (out.getStatus().failed() || temporary.getFile().getSize() != out.getPosition())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

float legalPlainValue (const juce::RangedAudioParameter& parameter, double number)
{
    if (! std::isfinite (number))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    const auto& range = parameter.getNormalisableRange();
    // Clamped as a double: 1e300 would not fit a float, but in a range of 0 to 1 it becomes 1
    // first.
    const auto clamped = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), number);
    return range.snapToLegalValue (static_cast<float> (clamped));
}

} // namespace cindral
