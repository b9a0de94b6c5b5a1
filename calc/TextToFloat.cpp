// The entry: the grammar's decimal (DecimalGrammar.h), rounded to extended
// (DecimalToExtended.h), refused when it rounds beyond the largest value.
#include "DecimalGrammar.h"
#include "DecimalToExtended.h"
#include "FloatText.h"

TextToFloatResult TextToFloat(std::string_view text, char separator) noexcept {
  return ReadDecimal(
      text, separator, [](const std::optional<Decimal>& decimal) -> TextToFloatResult {
        if (!decimal) return {};
        const Extended magnitude = DecimalToExtended(decimal->digits, decimal->exponent);
        if (!magnitude.IsFinite()) return {};  // rounds beyond the largest extended value
        return {decimal->negative ? -magnitude : magnitude, TextToFloatStatus::kOk};
      });
}

std::string NotAFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 40);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  return message;
}
