#include "FloatText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "Wide.h"

// Text to number is done in integers only: a short digit string exactly, any other first by a
// 128-bit bracket of its value and, when the bracket straddles a rounding boundary, by exact
// comparison with that boundary in big-integer arithmetic. No floating-point operation is
// involved, so the floating-point environment is never read or changed.

namespace {

using wide::U128;

// ---------------------------------------------------------------------------------------------
// Text to number.

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent's digits are taken while its value is below this limit.
constexpr int kExponentLimit = 500;

// Powers of ten up to 10^27 are handled exactly with integers: 5^27 < 2^63, so a 64-bit
// digit string times 5^k fits 128 bits.
constexpr int kExactPowers = 27;
constexpr std::uint64_t kPowersOfFive[kExactPowers + 1] = {
    1ULL,
    5ULL,
    25ULL,
    125ULL,
    625ULL,
    3125ULL,
    15625ULL,
    78125ULL,
    390625ULL,
    1953125ULL,
    9765625ULL,
    48828125ULL,
    244140625ULL,
    1220703125ULL,
    6103515625ULL,
    30517578125ULL,
    152587890625ULL,
    762939453125ULL,
    3814697265625ULL,
    19073486328125ULL,
    95367431640625ULL,
    476837158203125ULL,
    2384185791015625ULL,
    11920928955078125ULL,
    59604644775390625ULL,
    298023223876953125ULL,
    1490116119384765625ULL,
    7450580596923828125ULL};
constexpr std::uint64_t kIntegerPowersOfTen[20] = {1ULL,
                                                    10ULL,
                                                    100ULL,
                                                    1000ULL,
                                                    10000ULL,
                                                    100000ULL,
                                                    1000000ULL,
                                                    10000000ULL,
                                                    100000000ULL,
                                                    1000000000ULL,
                                                    10000000000ULL,
                                                    100000000000ULL,
                                                    1000000000000ULL,
                                                    10000000000000ULL,
                                                    100000000000000ULL,
                                                    1000000000000000ULL,
                                                    10000000000000000ULL,
                                                    100000000000000000ULL,
                                                    1000000000000000000ULL,
                                                    10000000000000000000ULL};

// Range of the decimal exponent D of a value 0.d1d2... x 10^D (d1 not zero):
// above kMaxDecimalExponent the value exceeds the largest extended value (about 1.19E4932),
// below kMinDecimalExponent it is under half the smallest subnormal (about 3.65E-4951) and
// rounds to zero. Between the two, the digits are rounded exactly.
constexpr std::int64_t kMaxDecimalExponent = 4933;
constexpr std::int64_t kMinDecimalExponent = -4950;

// Significant digits the exact rounding looks at. Rounding to extended is decided by where the
// value lies against the midpoints between neighbouring extended values (and the extended
// values themselves, for the ties). For a value 0.d1d2... x 10^D in [2^E, 2^(E+1)), these are
// the multiples of 2^(E-64) (of 2^-16446 below the normal range). When E >= 64 they are
// integers of at most D digits; otherwise their expansion ends 64 - E digits after the point,
// and E >= (D - 1) log2(10) - 1 leaves at most 68.33 - 2.33 D significant digits, 11,518 at
// the bottom of the normal range (D = -4931) and 16446 + D below it. So the first
// SignificantDigitsNeeded(D) digits, followed by one nonzero digit standing for all the
// dropped nonzero ones, round exactly as the whole digit string does.
constexpr std::int64_t SignificantDigitsNeeded(std::int64_t decimal_exponent) {
  if (decimal_exponent > 0) return (decimal_exponent > 69 ? decimal_exponent : 69) + 8;
  return 77 + (7 * -decimal_exponent + 2) / 3;
}
constexpr std::int64_t kMaxDigits = SignificantDigitsNeeded(kMinDecimalExponent);
static_assert(kMaxDigits >= 16446 + kMinDecimalExponent && kMaxDigits < 12000);

// The digits of the mantissa, before and after the separator, seen as one digit string.
struct Mantissa {
  const char* integer;
  std::int64_t integer_count;
  const char* fraction;
  std::int64_t fraction_count;

  std::int64_t Count() const { return integer_count + fraction_count; }
  char At(std::int64_t i) const { return i < integer_count ? integer[i] : fraction[i - integer_count]; }
};


// ---------------------------------------------------------------------------------------------
// 128-bit helpers.

// x * 10 + digit.
U128 TimesTenPlus(U128 x, unsigned digit) {
  const U128 low = wide::Multiply64(x.lo, 10);
  const std::uint64_t lo = low.lo + digit;
  return {x.hi * 10 + low.hi + (lo < low.lo), lo};
}

// The value (hi:lo) x 2^scale (hi:lo nonzero), with `sticky` standing for anything nonzero
// below it, rounded to extended.
Extended Round128(std::uint64_t hi, std::uint64_t lo, int scale, bool sticky) {
  int length;
  std::uint64_t significand, extra;
  if (hi == 0) {
    length = wide::BitLength(lo);
    significand = lo << (64 - length);
    extra = 0;
  } else {
    length = 64 + wide::BitLength(hi);
    const int shift = 128 - length;
    significand = shift == 0 ? hi : (hi << shift) | (lo >> (64 - shift));
    extra = lo << shift;
  }
  return Extended::RoundAndPack(false, 16382 + length + scale, significand, extra | sticky);
}

// `digits` x 10^exponent10 (digits nonzero, |exponent10| <= 27) rounded to the nearest extended
// value, ties to even: digits x 5^k x 2^k exactly, or digits / (5^k x 2^k) with the digits
// shifted up to 128 bits, so that the quotient by 5^k (below 2^63) keeps at least 65 bits, and
// the remainder deciding the sticky bit.
Extended RoundSmallDecimal(std::uint64_t digits, int exponent10) {
  if (exponent10 >= 0) {
    const U128 exact = wide::Multiply64(digits, kPowersOfFive[exponent10]);
    return Round128(exact.hi, exact.lo, exponent10, false);
  }
  const int k = -exponent10;
  // digits < 2^64, so the shift is 64 or more: the numerator is (digits << (shift - 64)):0.
  const int shift = 128 - wide::BitLength(digits);
  const std::uint64_t top = digits << (shift - 64);
  const std::uint64_t divisor = kPowersOfFive[k];
  const std::uint64_t quotient_hi = top / divisor;
  std::uint64_t remainder;
  const std::uint64_t quotient_lo = wide::Divide128(top % divisor, 0, divisor, remainder);
  return Round128(quotient_hi, quotient_lo, -shift - k, remainder != 0);
}

// ---------------------------------------------------------------------------------------------
// Up to 38 significant digits at any exponent: the digits times a 128-bit truncation of the
// power of five, which brackets the value within three units of its 128th bit. When both ends
// of the bracket round to the same extended value, that is the exactly rounded result;
// otherwise (a tie, or within three units of one: about one entry in 2^62) the exact
// comparison below decides.

// 5^(56a) for a = -90 .. 88, truncated: T x 2^exponent2 <= 5^(56a) < (T + 1) x 2^exponent2
// with 2^127 <= T < 2^128 (T = high:low). Generated once with exact rational arithmetic.
struct TruncatedPowerOfFive {
  std::uint64_t high, low;
  int exponent2;
};
constexpr int kPowerStep = 56;  // 5^55 < 2^128: the rest of the power is exact
constexpr int kFirstPowerIndex = -90;
constexpr TruncatedPowerOfFive kPowersOfFive56[] = {
    {0xB2D31BF022977FD8ULL, 0xBF034C011F5000DEULL, -11830},  // 5^-5040
    {0xB6536903BF8F2BDAULL, 0x2B55C9E70E00C557ULL, -11700},  // 5^-4984
    {0xB9E5428330737362ULL, 0xBDDB2DFDE3F8A6E3ULL, -11570},  // 5^-4928
    {0xBD89006346A9A34DULL, 0x88227FDFC13AB53DULL, -11440},  // 5^-4872
    {0xC13EFC51ADE7DF64ULL, 0xE05FE4207CA3D508ULL, -11310},  // 5^-4816
    {0xC50791BD8DD72EDBULL, 0x3C55F3F947FEF0E9ULL, -11180},  // 5^-4760
    {0xC8E31DE056F89C19ULL, 0x0915564D8AB057EEULL, -11050},  // 5^-4704
    {0xCCD1FFC6BBA63E21ULL, 0x801E38463183FC88ULL, -10920},  // 5^-4648
    {0xD0D49859D60D40A3ULL, 0xCFADF6B2AA7C4F43ULL, -10790},  // 5^-4592
    {0xD4EB4A687C0253E8ULL, 0x9E601E707A2C3488ULL, -10660},  // 5^-4536
    {0xD9167AB0C1965798ULL, 0xA8EDFFDCCFE4DB4BULL, -10530},  // 5^-4480
    {0xDD568FE9AB559344ULL, 0xB17CD86E7FCECE75ULL, -10400},  // 5^-4424
    {0xE1ABF2CD11206610ULL, 0x1151250681D59705ULL, -10270},  // 5^-4368
    {0xE6170E21B2910457ULL, 0x025A8E1E5DBB41D6ULL, -10140},  // 5^-4312
    {0xEA984EC57DE69F13ULL, 0x66E849253E5DA0C2ULL, -10010},  // 5^-4256
    {0xEF3023B80A732D93ULL, 0xF5A7800F23EF67B8ULL, -9880},  // 5^-4200
    {0xF3DEFE25478E074AULL, 0x0E85FC7F4EDBD3CAULL, -9750},  // 5^-4144
    {0xF8A551706112897CULL, 0x4268A54F70BD28C4ULL, -9620},  // 5^-4088
    {0xFD83933EDA772C0BULL, 0x5052E9289F0F2333ULL, -9490},  // 5^-4032
    {0x813D1DC1F0C754D6ULL, 0x01B02378A405B421ULL, -9359},  // 5^-3976
    {0x83C4E245ED051DC1ULL, 0xB782DB1FC6ABA49BULL, -9229},  // 5^-3920
    {0x86595584116CAF3CULL, 0x4250BE2EEBA87D15ULL, -9099},  // 5^-3864
    {0x88FAB70D8B44952AULL, 0x3F1F93F1943CA9B6ULL, -8969},  // 5^-3808
    {0x8BA947B223E5783EULL, 0x2C87F18B39478AA2ULL, -8839},  // 5^-3752
    {0x8E6549867DA7D11AULL, 0x4054F5360249EBD1ULL, -8709},  // 5^-3696
    {0x912EFFEA7015B2C5ULL, 0xC1187FA0C18ADBBEULL, -8579},  // 5^-3640
    {0x9406AF8F83FD6265ULL, 0x4B4DE34E0EBC3E06ULL, -8449},  // 5^-3584
    {0x96EC9E7F9004839BULL, 0xAC73F0226EFF5EA1ULL, -8319},  // 5^-3528
    {0x99E11423765EC1D0ULL, 0x2184706EA46A4C38ULL, -8189},  // 5^-3472
    {0x9CE4594A044E0F1BULL, 0xDDADB80577B906BDULL, -8059},  // 5^-3416
    {0x9FF6B82EF415D222ULL, 0x60DBD8AA443B560FULL, -7929},  // 5^-3360
    {0xA3187C82120DACE6ULL, 0x7401C6F091F87727ULL, -7799},  // 5^-3304
    {0xA649F36E8583E81AULL, 0x4D5B32F713D7F476ULL, -7669},  // 5^-3248
    {0xA98B6BA23E2300C7ULL, 0xB4B39DD9DDB8D317ULL, -7539},  // 5^-3192
    {0xACDD3555869159D1ULL, 0xEC41C1793D69D0D1ULL, -7409},  // 5^-3136
    {0xB03FA252BD05A815ULL, 0x3CA5A7540D9D56C9ULL, -7279},  // 5^-3080
    {0xB3B305FE328E571FULL, 0x92E1BC1FBB33F18DULL, -7149},  // 5^-3024
    {0xB737B55E31CDDE04ULL, 0xA908FD4A88728B6AULL, -7019},  // 5^-2968
    {0xBACE07232DF1C802ULL, 0x7C4C65D15C614C56ULL, -6889},  // 5^-2912
    {0xBE7653B01AAE13E5ULL, 0xEF84CC99CB4C5D17ULL, -6759},  // 5^-2856
    {0xC230F522EE0A7FC2ULL, 0xCFC147ADE4843A24ULL, -6629},  // 5^-2800
    {0xC5FE475D4CD35CFFULL, 0x4668677D5F46C29BULL, -6499},  // 5^-2744
    {0xC9DEA80D6283A34CULL, 0x474B3CB1FE1D6A7FULL, -6369},  // 5^-2688
    {0xCDD276B6E582284FULL, 0xD6EA3B733029EF0BULL, -6239},  // 5^-2632
    {0xD1DA14BC489025EAULL, 0x3736730A9E47FEF8ULL, -6109},  // 5^-2576
    {0xD5F5E5681A4B9285ULL, 0x3D24E68DC1027246ULL, -5979},  // 5^-2520
    {0xDA264DF693AC3E30ULL, 0x742AB8F3864562C8ULL, -5849},  // 5^-2464
    {0xDE6BB59F56672CDAULL, 0x8C119F3680212413ULL, -5719},  // 5^-2408
    {0xE2C6859F5C284230ULL, 0x43190B523F872B9CULL, -5589},  // 5^-2352
    {0xE7372943179706FCULL, 0x2A0969BF88679396ULL, -5459},  // 5^-2296
    {0xEBBE0DF0C8201AC5ULL, 0x131565BE33DDA91AULL, -5329},  // 5^-2240
    {0xF05BA3330181C750ULL, 0xCCFB1CC2EF1F44DEULL, -5199},  // 5^-2184
    {0xF5105AC3681F2716ULL, 0x5F8385B3A882FF4CULL, -5069},  // 5^-2128
    {0xF9DCA895A3226409ULL, 0x166C15F456786C27ULL, -4939},  // 5^-2072
    {0xFEC102E2857BC1F9ULL, 0x6C656C3B1F2C9D91ULL, -4809},  // 5^-2016
    {0x81DEF119B76837C8ULL, 0xFA70B9A2CA60B004ULL, -4678},  // 5^-1960
    {0x8469E0B6F2B8BD9BULL, 0x6A22490E8E9EC98BULL, -4548},  // 5^-1904
    {0x87018EEFB53C6325ULL, 0x69138459B0FA72D4ULL, -4418},  // 5^-1848
    {0x89A63BA4C497B50EULL, 0x6C83AD1260FF20F4ULL, -4288},  // 5^-1792
    {0x8C5827F711735B46ULL, 0xD82EF2860273DE8DULL, -4158},  // 5^-1736
    {0x8F17964DFC3961F2ULL, 0x416D7F9AB1E67580ULL, -4028},  // 5^-1680
    {0x91E4CA5DB93DBFECULL, 0x56700866B85D57FEULL, -3898},  // 5^-1624
    {0x94C0092DD4EF9511ULL, 0x43CF71D5C4FD7868ULL, -3768},  // 5^-1568
    {0x97A9991FD8B3AFC0ULL, 0x387898A6E22F821BULL, -3638},  // 5^-1512
    {0x9AA1C1F6110C0DD0ULL, 0x8F8857E875E7774EULL, -3508},  // 5^-1456
    {0x9DA8CCDA75B341B5ULL, 0xA5C58D5F91A476D7ULL, -3378},  // 5^-1400
    {0xA0BF0465B455E921ULL, 0x6E1F7F1642EBAAC8ULL, -3248},  // 5^-1344
    {0xA3E4B4A65E97B76AULL, 0xFAD2BE1679765F27ULL, -3118},  // 5^-1288
    {0xA71A2B283C14FBA6ULL, 0x800CFAB80C4E2EB1ULL, -2988},  // 5^-1232
    {0xAA5FB6FBC115010BULL, 0x850B0C5976B21027ULL, -2858},  // 5^-1176
    {0xADB5A8BDAAA53051ULL, 0x61363686961A41E5ULL, -2728},  // 5^-1120
    {0xB11C529EC0D87268ULL, 0xC6F075C4B81FC72DULL, -2598},  // 5^-1064
    {0xB494086BBFEA00C3ULL, 0xB4E4BE5B6455EF96ULL, -2468},  // 5^-1008
    {0xB81D1F9569068D8EULL, 0x24D256C540A50309ULL, -2338},  // 5^-952
    {0xBBB7EF38BB827F2DULL, 0x6D4AA5B50BB5DC0DULL, -2208},  // 5^-896
    {0xBF64D0275747DE70ULL, 0x925624C0D7D93317ULL, -2078},  // 5^-840
    {0xC3241CF0094A8E70ULL, 0x8E5A2E5116BAF191ULL, -1948},  // 5^-784
    {0xC6F631E782D57096ULL, 0xB0560C246F90E9E8ULL, -1818},  // 5^-728
    {0xCADB6D313C8736FCULL, 0x2FFFF1289A804C5AULL, -1688},  // 5^-672
    {0xCED42EC885D9DBBEULL, 0xA855E127113C887BULL, -1558},  // 5^-616
    {0xD2E0D889C213FD60ULL, 0xE00BAD8DFC0D8C8EULL, -1428},  // 5^-560
    {0xD701CE3BD387BF47ULL, 0xC654D07271E6C39FULL, -1298},  // 5^-504
    {0xDB377599B6074244ULL, 0x84C663CEE6B86E7CULL, -1168},  // 5^-448
    {0xDF82365C497B5453ULL, 0xCB285CEB2FED040DULL, -1038},  // 5^-392
    {0xE3E27A444D8D98B7ULL, 0xFD1B1B2308169B25ULL, -908},  // 5^-336
    {0xE858AD248F5C22C9ULL, 0xD1B3400F8F9CFF68ULL, -778},  // 5^-280
    {0xECE53CEC4A314EBDULL, 0xA4F8BF5635246428ULL, -648},  // 5^-224
    {0xF18899B1BC3F8CA1ULL, 0xDC44E6C3CB279AC1ULL, -518},  // 5^-168
    {0xF64335BCF065D37DULL, 0x4D4617B5FF4A16D5ULL, -388},  // 5^-112
    {0xFB158592BE068D2EULL, 0xEED6E2F0F0D56712ULL, -258},  // 5^-56
    {0x8000000000000000ULL, 0x0000000000000000ULL, -127},  // 5^0
    {0x82818F1281ED449FULL, 0xBFF8F10E7A8921A4ULL, 3},  // 5^56
    {0x850FADC09923329EULL, 0x03E2CF6BC604DDB0ULL, 133},  // 5^112
    {0x87AA9AFF79042286ULL, 0x90FB44D2F05D0842ULL, 263},  // 5^168
    {0x8A5296FFE33CC92FULL, 0x82BD6B70D99AAA6FULL, 393},  // 5^224
    {0x8D07E33455637EB2ULL, 0xDB0B487B6423E1E8ULL, 523},  // 5^280
    {0x8FCAC257558EE4E6ULL, 0x213A4F0AA5E8A7B1ULL, 653},  // 5^336
    {0x929B7871DE7F22B9ULL, 0x1C306F5D1B0B5FDFULL, 783},  // 5^392
    {0x957A4AE1EBF7F3D3ULL, 0xA7EA9C8838CE9437ULL, 913},  // 5^448
    {0x9867806127ECE4F4ULL, 0xBF1D49CACCCD5E68ULL, 1043},  // 5^504
    {0x9B63610BB9243E46ULL, 0x655494C5C95D77F2ULL, 1173},  // 5^560
    {0x9E6E366733F85561ULL, 0x02E008393FD60B55ULL, 1303},  // 5^616
    {0xA1884B69ADE24964ULL, 0x55E04DBA4B3BD4DDULL, 1433},  // 5^672
    {0xA4B1EC80F47C84ADULL, 0x44B222741EB1EBBFULL, 1563},  // 5^728
    {0xA7EB6799E8AEC999ULL, 0x1CF4A5C3BC09FA6FULL, 1693},  // 5^784
    {0xAB350C27FEB90ACCULL, 0x3C4A575151B294DCULL, 1823},  // 5^840
    {0xAE8F2B2CE3D5DBE9ULL, 0x870A8D87239D8F35ULL, 1953},  // 5^896
    {0xB1FA17404A30E5E8ULL, 0xDD929F09C3EFF5ACULL, 2083},  // 5^952
    {0xB5762497DBF17A9EULL, 0x1931B583A9431D7EULL, 2213},  // 5^1008
    {0xB903A90F561D25E2ULL, 0xE30DB03E0F8DD286ULL, 2343},  // 5^1064
    {0xBCA2FC30CC19F090ULL, 0x9EB5CB19647508C5ULL, 2473},  // 5^1120
    {0xC054773D149BF26BULL, 0x24BD4C00042AD125ULL, 2603},  // 5^1176
    {0xC418753460CDCCA9ULL, 0x7EA30DBD7EA479E3ULL, 2733},  // 5^1232
    {0xC7EF52DEFE87B751ULL, 0x764F4CF916B4DECEULL, 2863},  // 5^1288
    {0xCBD96ED6466CF081ULL, 0xBEB7FBDC1CBE8B37ULL, 2993},  // 5^1344
    {0xCFD7298DB6CB9672ULL, 0xDCE472C619AA3F63ULL, 3123},  // 5^1400
    {0xD3E8E55C3C1F43D0ULL, 0xE47DEFC14A406E4FULL, 3253},  // 5^1456
    {0xD80F0685A81B2A81ULL, 0xB7157C60A24A0569ULL, 3383},  // 5^1512
    {0xDC49F3445824E360ULL, 0xFB0B98F6BBC4F0CBULL, 3513},  // 5^1568
    {0xE09A13D30C2DBA62ULL, 0xC6C6C1764E047E15ULL, 3643},  // 5^1624
    {0xE4FFD276EEDCE658ULL, 0x87E8DCFC09DBC33AULL, 3773},  // 5^1680
    {0xE97B9B89D001DAB3ULL, 0xB1A3642A8DA3CF4FULL, 3903},  // 5^1736
    {0xEE0DDD84924AB88CULL, 0x2D4070F33B21AB7BULL, 4033},  // 5^1792
    {0xF2B70909CD3FD35CULL, 0xA2BF0C63A814E04EULL, 4163},  // 5^1848
    {0xF77790F0A48A45CEULL, 0x08F13995CF9C2747ULL, 4293},  // 5^1904
    {0xFC4FEA4FD590B40AULL, 0x7A37993EB21444FAULL, 4423},  // 5^1960
    {0x80A046447E3D49F1ULL, 0xB7B1ADA9CDEBA84DULL, 4554},  // 5^2016
    {0x8324F8AA08D7D411ULL, 0x0CC6866C5D69B2CBULL, 4684},  // 5^2072
    {0x85B64A659077660EULL, 0x7FE2B4308DCBF1A3ULL, 4814},  // 5^2128
    {0x88547ABB1D8E5BD9ULL, 0x1D73EF3EAAC3C964ULL, 4944},  // 5^2184
    {0x8AFFCA2BD1F88549ULL, 0x1E34291B1EF566C7ULL, 5074},  // 5^2240
    {0x8DB87A7C1E56D873ULL, 0x9E9383D73D486881ULL, 5204},  // 5^2296
    {0x907ECEBA168949B3ULL, 0x9CC5EE51962C011AULL, 5334},  // 5^2352
    {0x93530B43E5E2C129ULL, 0x413407CFEEAC9743ULL, 5464},  // 5^2408
    {0x963575CE63B6332DULL, 0x7EFA7D29C44E11B7ULL, 5594},  // 5^2464
    {0x9926556BC8DEFE43ULL, 0x5A848859645D1C6FULL, 5724},  // 5^2520
    {0x9C25F29286E9DDB6ULL, 0x51EDEA897B34601FULL, 5854},  // 5^2576
    {0x9F3497244186FCA4ULL, 0xB50008D92529E91FULL, 5984},  // 5^2632
    {0xA2528E74EAF101FCULL, 0xF09E780BCC8238D9ULL, 6114},  // 5^2688
    {0xA580255203F84B47ULL, 0x3A5828869701A165ULL, 6244},  // 5^2744
    {0xA8BDAA0A0064FA44ULL, 0x8B231A70EB5444CEULL, 6374},  // 5^2800
    {0xAC0B6C73D065F8CCULL, 0xFA1BDE1F473556A4ULL, 6504},  // 5^2856
    {0xAF69BDF68FC6A740ULL, 0x7730E00421DA4D55ULL, 6634},  // 5^2912
    {0xB2D8F1915BA88CA5ULL, 0x7F959CB702329D14ULL, 6764},  // 5^2968
    {0xB6595BE34F821493ULL, 0x40C3A071220F5567ULL, 6894},  // 5^3024
    {0xB9EB5333AA272E9BULL, 0x11C48D02B8326BD3ULL, 7024},  // 5^3080
    {0xBD8F2F7A1BA47D6DULL, 0x566765461BD2F61BULL, 7154},  // 5^3136
    {0xC1454A673CB9B1CEULL, 0xB889018E4F6E9A52ULL, 7284},  // 5^3192
    {0xC50DFF6D30C3AEFCULL, 0xF85333A94848659FULL, 7414},  // 5^3248
    {0xC8E9ABC872EB2BC1ULL, 0x1A1AEAE7CF8A9D3DULL, 7544},  // 5^3304
    {0xCCD8AE88CF70AD84ULL, 0x12E29F09D9061609ULL, 7674},  // 5^3360
    {0xD0DB689A89F2F9B1ULL, 0xDF7601457CA20B35ULL, 7804},  // 5^3416
    {0xD4F23CCFB1916DF5ULL, 0xCBDCD02F23CC7690ULL, 7934},  // 5^3472
    {0xD91D8FE9A3D019CCULL, 0x44289DD21B589D7AULL, 8064},  // 5^3528
    {0xDD5DC8A2BF27F3F7ULL, 0x95AA118EC1D08317ULL, 8194},  // 5^3584
    {0xE1B34FB846321D04ULL, 0x72C4D2CAD73B0A7BULL, 8324},  // 5^3640
    {0xE61E8FF47461CDA9ULL, 0xE20A88F1134F906DULL, 8454},  // 5^3696
    {0xEA9FF638C54554E1ULL, 0xC7C91D5C341ED39DULL, 8584},  // 5^3752
    {0xEF37F1886F4B6690ULL, 0xF659EDE2159A45ECULL, 8714},  // 5^3808
    {0xF3E6F313130EF0EFULL, 0x78D946BAB954B82FULL, 8844},  // 5^3864
    {0xF8AD6E3FA030BD15ULL, 0xC9B1474D8F89C269ULL, 8974},  // 5^3920
    {0xFD8BD8B770CB469EULL, 0x6B1D2745340E7B14ULL, 9104},  // 5^3976
    {0x81415538CE493BD5ULL, 0xF22E502FCDD4BCA2ULL, 9235},  // 5^4032
    {0x83C92EDF425B292DULL, 0x7C1735FC3B813C8CULL, 9365},  // 5^4088
    {0x865DB7A9CCD2839EULL, 0x0367500A8E9A178FULL, 9495},  // 5^4144
    {0x88FF2F2BADE74531ULL, 0xC9AC50475E25293AULL, 9625},  // 5^4200
    {0x8BADD636CC48B341ULL, 0x0879B2E5F6EE8B1CULL, 9755},  // 5^4256
    {0x8E69EEE1F23F2BE5ULL, 0x2F33C652BD12FAB7ULL, 9885},  // 5^4312
    {0x9133BC8F2A130FE5ULL, 0xAD6A6308A8E8B557ULL, 10015},  // 5^4368
    {0x940B83F23A55842AULL, 0x9DBAA465EFE141A0ULL, 10145},  // 5^4424
    {0x96F18B1742AAD751ULL, 0x888C9AB2FC5B3437ULL, 10275},  // 5^4480
    {0x99E6196979B978F1ULL, 0xBA00864671D1053FULL, 10405},  // 5^4536
    {0x9CE977BA0CE3A0BDULL, 0x61D59D402AAE4FEAULL, 10535},  // 5^4592
    {0x9FFBF04722750449ULL, 0x803C1CD864033781ULL, 10665},  // 5^4648
    {0xA31DCEC2FEF14B30ULL, 0xA28A151725A55E10ULL, 10795},  // 5^4704
    {0xA64F605B4E3352CDULL, 0x5B8452AF2302FE13ULL, 10925},  // 5^4760
    {0xA990F3C09110C544ULL, 0x82B84CABC828BF93ULL, 11055},  // 5^4816
    {0xACE2D92DB0390B59ULL, 0x8D29DD5122E4278DULL, 11185},  // 5^4872
    {0xB045626FB50A35E7ULL, 0x58F8FDE02C03A6C6ULL, 11315},  // 5^4928
};
constexpr int kPowerCount = sizeof kPowersOfFive56 / sizeof kPowersOfFive56[0];
// Every exponent of a last digit that reaches here: 0.d1...dk x 10^D with D in
// [kMinDecimalExponent, kMaxDecimalExponent], k <= 38.
static_assert(kFirstPowerIndex * kPowerStep <= kMinDecimalExponent - 38);
static_assert((kFirstPowerIndex + kPowerCount) * kPowerStep > kMaxDecimalExponent);


// 5^b for b = 0 .. 55 exactly, as high:low.
struct ExactPowers {
  U128 power[kPowerStep];
  constexpr ExactPowers() : power() {
    std::uint64_t hi = 0, lo = 1;
    for (int b = 0; b < kPowerStep; ++b) {
      power[b] = {hi, lo};
      // (hi:lo) x 5 in 32-bit halves.
      const std::uint64_t low = (lo & 0xFFFFFFFFu) * 5;
      const std::uint64_t middle = (lo >> 32) * 5 + (low >> 32);
      lo = (middle << 32) | (low & 0xFFFFFFFFu);
      hi = hi * 5 + (middle >> 32);
    }
  }
};
constexpr ExactPowers kExactPowersOfFive;

// Multiplies the little-endian 64-bit limbs a[0..na) by b[0..nb) into out[0..na+nb).
void MultiplyLimbs(const std::uint64_t* a, int na, const std::uint64_t* b, int nb, std::uint64_t* out) {
  for (int i = 0; i < na + nb; ++i) out[i] = 0;
  for (int i = 0; i < na; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < nb; ++j) {
      const U128 product = wide::Multiply64(a[i], b[j]);
      std::uint64_t lo = product.lo + out[i + j];
      std::uint64_t hi = product.hi + (lo < product.lo);
      lo += carry;
      hi += lo < carry;
      out[i + j] = lo;
      carry = hi;
    }
    out[i + nb] = carry;
  }
}

// The lower end L of the bracket of digits x 10^exponent10 (digits nonzero): the value lies in
// [L, L + 3 x 2^scale) with L = (hi:lo) x 2^scale and hi's top bit set.
struct Bracket {
  std::uint64_t hi, lo;
  int scale;
};

Bracket PowerTableBracket(U128 digits, int exponent10) {
  const int a = exponent10 >= 0 ? exponent10 / kPowerStep
                                : -((-exponent10 + kPowerStep - 1) / kPowerStep);
  const int b = exponent10 - a * kPowerStep;  // 0 .. 55
  const TruncatedPowerOfFive& power = kPowersOfFive56[a - kFirstPowerIndex];

  // digits x 5^b exactly (256 bits), then times the truncated 5^(56a) (384 bits).
  const U128 exact_power = kExactPowersOfFive.power[b];
  const std::uint64_t d[2] = {digits.lo, digits.hi};
  const std::uint64_t f[2] = {exact_power.lo, exact_power.hi};
  std::uint64_t y[4];
  MultiplyLimbs(d, 2, f, 2, y);
  const std::uint64_t t[2] = {power.low, power.high};
  std::uint64_t p[6];
  MultiplyLimbs(y, 4, t, 2, p);

  // The top 128 bits of the product.
  int top = 5;
  while (p[top] == 0) --top;  // the product is at least 2^127: top >= 1
  const int length = 64 * top + wide::BitLength(p[top]);
  const int shift = length - 128;
  const int limb = shift / 64, bit = shift % 64;
  auto at = [&p](int i) { return i < 6 ? p[i] : 0; };
  std::uint64_t low = at(limb), high = at(limb + 1);
  if (bit != 0) {
    low = (low >> bit) | (high << (64 - bit));
    high = (high >> bit) | (at(limb + 2) << (64 - bit));
  }
  return {high, low, shift + power.exponent2 + exponent10};
}

Extended RoundBracketEnd(std::uint64_t hi, std::uint64_t lo, int scale) {
  return Extended::RoundAndPack(false, 16510 + scale, hi, lo);
}

// The rounded value when it lies in [lower, upper] x 10^exponent10 and both ends of that range,
// bracketed by the power table, round alike; false when they do not.
bool RoundWithPowerTable(U128 lower, U128 upper, int exponent10, Extended& value) {
  const Bracket low = PowerTableBracket(lower, exponent10);
  const Bracket high = upper.hi == lower.hi && upper.lo == lower.lo
                           ? low
                           : PowerTableBracket(upper, exponent10);
  const std::uint64_t top_lo = high.lo + 3;
  const std::uint64_t top_hi = high.hi + (top_lo < 3);
  if (top_hi == 0) return false;  // 2^128 at the top of the bracket: leave it to the exact way
  const Extended from = RoundBracketEnd(low.hi, low.lo, low.scale);
  if (RoundBracketEnd(top_hi, top_lo, high.scale) != from) return false;
  value = from;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Exact comparison in big integers, for what the bracket leaves undecided.

// A nonnegative integer of up to kLimbs 64-bit limbs, little-endian.
class BigInteger {
 public:
  // Enough for the digits of any entry that gets here (at most kMaxDigits + 1 of them, below
  // 2^38628) and for 5^16578 times a 65-bit integer; see RoundExactly.
  static constexpr int kLimbs = 640;

  explicit BigInteger(std::uint64_t value) : size_(value != 0 ? 1 : 0) { limbs_[0] = value; }

  // this = this x factor + addend.
  void MultiplyAdd(std::uint64_t factor, std::uint64_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const U128 product = wide::Multiply64(limbs_[i], factor);
      const std::uint64_t lo = product.lo + carry;
      carry = product.hi + (lo < carry);
      limbs_[i] = lo;
    }
    if (carry != 0 && size_ < kLimbs) limbs_[size_++] = carry;  // the bound is never reached
  }

  void MultiplyByPowerOfFive(int k) {
    for (; k >= kExactPowers; k -= kExactPowers) MultiplyAdd(kPowersOfFive[kExactPowers], 0);
    if (k > 0) MultiplyAdd(kPowersOfFive[k], 0);
  }

  int BitLength() const { return size_ == 0 ? 0 : 64 * (size_ - 1) + wide::BitLength(limbs_[size_ - 1]); }

  // this x 2^count; the result has no more bits than the capacity holds (the caller sees to it).
  void ShiftLeft(int count) {
    if (size_ == 0 || count == 0) return;
    const int limbs = count / 64, bits = count % 64;
    int new_size = (BitLength() + count + 63) / 64;
    if (new_size > kLimbs) new_size = kLimbs;  // never reached, as above
    for (int i = new_size - 1; i >= 0; --i) {
      const int source = i - limbs;
      const std::uint64_t here = source >= 0 && source < size_ ? limbs_[source] : 0;
      const std::uint64_t below = source - 1 >= 0 && source - 1 < size_ ? limbs_[source - 1] : 0;
      limbs_[i] = bits == 0 ? here : (here << bits) | (below >> (64 - bits));
    }
    size_ = new_size;
  }

  friend int Compare(const BigInteger& a, const BigInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  int size_;
  std::uint64_t limbs_[kLimbs];
};

// The digits first..end of `mantissa` followed, when `sticky_digit`, by a digit 1.
template <class Visit>
void ForEachDigit(const Mantissa& mantissa, std::int64_t first, std::int64_t end, bool sticky_digit,
                  Visit visit) {
  for (std::int64_t i = first; i < end; ++i) visit(static_cast<unsigned>(mantissa.At(i) - '0'));
  if (sticky_digit) visit(1u);
}

// The extended value nearest to the digits first..last of `mantissa` as an integer times
// 10^last_digit_exponent (the first and the last digit nonzero), ties to even; infinity when it
// rounds beyond the largest extended value.
Extended RoundExactly(const Mantissa& mantissa, std::int64_t first, std::int64_t last,
                      std::int64_t last_digit_exponent) {
  // The digit string capped as described at SignificantDigitsNeeded: digits first..end, and a 1
  // standing for every nonzero digit dropped.
  std::int64_t end = last + 1;
  const std::int64_t needed = SignificantDigitsNeeded(last_digit_exponent + (end - first));
  bool sticky_digit = false;
  if (end - first > needed) {
    sticky_digit = true;
    last_digit_exponent += end - (first + needed) - 1;
    end = first + needed;
  }
  const std::int64_t count = end - first + (sticky_digit ? 1 : 0);

  // A candidate from the first 38 digits: the value is at least its lower bracket end, and at
  // most one rounding boundary lies between that end and the value.
  U128 top{0, 0};
  std::int64_t taken = 0;
  ForEachDigit(mantissa, first, end, sticky_digit, [&](unsigned digit) {
    if (taken < 38) top = TimesTenPlus(top, digit);
    ++taken;
  });
  const Bracket bracket =
      PowerTableBracket(top, static_cast<int>(last_digit_exponent + (count - (count < 38 ? count : 38))));
  const Extended candidate = RoundBracketEnd(bracket.hi, bracket.lo, bracket.scale);
  if (!candidate.IsFinite()) return candidate;

  // The boundary above the candidate: (2S + 1) x 2^(q - 1), where the candidate is S x 2^q.
  const std::int32_t exponent = candidate.BiasedExponent() == 0 ? 1 : candidate.BiasedExponent();
  const std::uint64_t s = candidate.Significand();
  const std::int64_t boundary_exponent = exponent - 16446 - 1;

  // digits x 10^e against boundary x 2^b: digits x 5^max(e, 0) x 2^e against
  // boundary x 5^max(-e, 0) x 2^b.
  BigInteger digits(0);
  std::uint64_t chunk = 0;
  int chunk_digits = 0;
  ForEachDigit(mantissa, first, end, sticky_digit, [&](unsigned digit) {
    chunk = chunk * 10 + digit;
    if (++chunk_digits == 19) {
      digits.MultiplyAdd(kIntegerPowersOfTen[19], chunk);
      chunk = 0;
      chunk_digits = 0;
    }
  });
  if (chunk_digits != 0) digits.MultiplyAdd(kIntegerPowersOfTen[chunk_digits], chunk);
  BigInteger boundary(s);
  boundary.MultiplyAdd(2, 1);
  const int e = static_cast<int>(last_digit_exponent);
  if (e >= 0) {
    digits.MultiplyByPowerOfFive(e);
  } else {
    boundary.MultiplyByPowerOfFive(-e);
  }
  const std::int64_t shift = e - boundary_exponent;
  int order;
  const std::int64_t digits_length = digits.BitLength() + (shift > 0 ? shift : 0);
  const std::int64_t boundary_length = boundary.BitLength() + (shift < 0 ? -shift : 0);
  if (digits_length != boundary_length) {
    order = digits_length < boundary_length ? -1 : 1;
  } else {
    if (shift > 0) digits.ShiftLeft(static_cast<int>(shift));
    if (shift < 0) boundary.ShiftLeft(static_cast<int>(-shift));
    order = Compare(digits, boundary);
  }
  if (order < 0) return candidate;
  return Extended::RoundAndPack(false, exponent, s, order == 0 ? Extended::kIntegerBit : Extended::kIntegerBit | 1);
}

}  // namespace

TextToFloatResult TextToFloat(std::string_view text, char separator) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const integer = p;
  while (p != end && IsDigit(*p)) ++p;
  const char* const integer_end = p;
  const char* fraction = p;
  const char* fraction_end = p;
  bool has_separator = false;
  if (p != end && *p == separator) {
    has_separator = true;
    fraction = ++p;
    while (p != end && IsDigit(*p)) ++p;
    fraction_end = p;
  }
  if (integer == integer_end && !has_separator) return {};  // no mantissa
  int exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    // One digit at a time, stopping after the digit that brings the value to the limit; a
    // further digit is left over and makes the text invalid below.
    while (p != end && IsDigit(*p) && exponent < kExponentLimit) {
      exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end) return {};

  // The value: the digits as one integer, times 10^(exponent - digits after the separator).
  const Mantissa mantissa{integer, integer_end - integer, fraction, fraction_end - fraction};
  const std::int64_t count = mantissa.Count();
  std::int64_t first = 0;
  while (first < count && mantissa.At(first) == '0') ++first;
  if (first == count) return {negative ? -Extended() : Extended(), TextToFloatStatus::kOk};
  std::int64_t last = count - 1;
  while (mantissa.At(last) == '0') --last;

  const std::int64_t significant = last - first + 1;
  const std::int64_t decimal_exponent = mantissa.integer_count - first + exponent;  // 0.ddd x 10^D
  if (decimal_exponent > kMaxDecimalExponent) return {};  // beyond the extended range
  if (decimal_exponent < kMinDecimalExponent)
    return {negative ? -Extended() : Extended(), TextToFloatStatus::kOk};
  std::int64_t last_digit_exponent = decimal_exponent - significant;

  Extended magnitude;
  bool decided = false;
  if (significant <= 19) {
    // Up to 19 digits fit an unsigned 64-bit integer.
    std::uint64_t digits = 0;
    for (std::int64_t i = first; i <= last; ++i)
      digits = digits * 10 + static_cast<unsigned>(mantissa.At(i) - '0');
    if (last_digit_exponent > kExactPowers &&
        significant + (last_digit_exponent - kExactPowers) <= 19) {
      digits *= kIntegerPowersOfTen[last_digit_exponent - kExactPowers];
      last_digit_exponent = kExactPowers;
    }
    if (last_digit_exponent >= -kExactPowers && last_digit_exponent <= kExactPowers) {
      magnitude = RoundSmallDecimal(digits, static_cast<int>(last_digit_exponent));
      decided = true;
    }
  }
  if (!decided) {
    // The first 38 digits; when there are more, the value lies strictly between them and the
    // next integer of 38 digits (the last digit is nonzero).
    const std::int64_t taken = significant < 38 ? significant : 38;
    U128 digits{0, 0};
    for (std::int64_t i = first; i < first + taken; ++i)
      digits = TimesTenPlus(digits, static_cast<unsigned>(mantissa.At(i) - '0'));
    U128 upper = digits;
    if (taken < significant) upper = {digits.hi + (digits.lo == ~0ULL), digits.lo + 1};
    decided = RoundWithPowerTable(digits, upper, static_cast<int>(decimal_exponent - taken), magnitude);
  }
  if (!decided) magnitude = RoundExactly(mantissa, first, last, last_digit_exponent);
  if (!magnitude.IsFinite()) return {};  // rounds beyond the largest extended value
  return {negative ? -magnitude : magnitude, TextToFloatStatus::kOk};
}

std::string NotAFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 40);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  return message;
}

// ---------------------------------------------------------------------------------------------
// Number to text.

std::string FloatToText(double value, char separator) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  // The magnitude to 18 significant digits, rounded exactly: "d.ddddddddddddddddde+XX".
  char scientific[40];
  const char* const scientific_end =
      std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                    std::chars_format::scientific, 17)
          .ptr;
  char digits[18];
  digits[0] = scientific[0];
  for (int i = 1; i < 18; ++i) digits[i] = scientific[i + 1];
  int exponent10 = 0;  // of the first digit
  std::from_chars(scientific + 20 + (scientific[20] == '+'), scientific_end, exponent10);

  // Cut to 15 digits, rounding half up on the 16th; a carry out of the first digit leaves 1.
  int count = 15;
  if (digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      count = 1;
      ++exponent10;
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  const int d = exponent10 + 1;  // the rounded magnitude is 0.d1d2...dk x 10^d

  std::string text;
  text.reserve(24);
  if (value < 0) text += '-';
  if (d >= -3 && d <= 15) {
    if (d >= 1) {
      for (int i = 0; i < d; ++i) text += i < count ? digits[i] : '0';
      if (count > d) {
        text += separator;
        text.append(digits + d, digits + count);
      }
    } else {
      text += '0';
      text += separator;
      text.append(static_cast<std::size_t>(-d), '0');
      text.append(digits, digits + count);
    }
  } else {
    text += digits[0];
    if (count > 1) {
      text += separator;
      text.append(digits + 1, digits + count);
    }
    text += 'E';
    const int shown = d - 1;
    if (shown < 0) text += '-';
    char exponent_text[8];
    char* exponent_end =
        std::to_chars(exponent_text, exponent_text + sizeof exponent_text, shown < 0 ? -shown : shown)
            .ptr;
    text.append(exponent_text, exponent_end);
  }
  return text;
}
