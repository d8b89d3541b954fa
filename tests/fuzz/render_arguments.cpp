#include "RenderArguments.h"
#include "shared/ParameterTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The render tool's command line: the input is the argument strings, each ended by a zero
// byte, read as main reads argv. A command line the tool cannot use is refused with a Failure
// and a message, never anything else.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> pieces (1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += (char) data[i];
    }

    std::vector<const char*> argv { "cindral-render" };
    for (const auto& piece : pieces)
        argv.push_back (piece.c_str());

    try
    {
        const auto options = cindral::tools::parseRenderArguments (
            cindral::tools::argumentsFromCommandLine ((int) argv.size(), argv.data()));

        if (options.blockSize < 1 || options.blockSize > 65536
            || (options.rate.has_value() && ! (*options.rate >= 8000.0 && *options.rate <= 384000.0)))
            __builtin_trap();

        // A set value is one the parameter takes (its range is in the table for numbers).
        for (const auto& [index, value] : options.settings)
        {
            if (index < 0 || index >= cindral::kNumParameters || ! std::isfinite (value))
                __builtin_trap();
            if (const auto& entry = cindral::kParamSpecs[(std::size_t) index];
                entry.kind != cindral::ParamKind::Choice && entry.kind != cindral::ParamKind::Bool
                && (value < entry.min || value > entry.max))
                __builtin_trap();
        }
    }
    catch (const cindral::tools::Failure& failure)
    {
        if (failure.message.isEmpty())
            __builtin_trap();
    }

    return 0;
}
