#!/usr/bin/env python3
# The grid digest that zero_scan_test.cc's IsTheSameOnEveryBuild expects,
# worked out in exact fractions, apart from the program's code and from any
# float hardware: each abscissa is the last one plus the double nearest 0.01,
# summed exactly and rounded to nearest-even single precision; its sign class
# is 1 where 5x + 3 > 0, else 0 (rounding a nonzero value of that size to
# single precision keeps its sign, and 5x + 3 is never 0 at a float x). The digest is FNV-1a, 64 bits, fed each
# abscissa's bit pattern and then its sign class, each as four bytes from the
# least significant up. Run it from the tree's top folder:
#   python3 tests/unit/grid_digest.py
# It prints the sample count and the digest: 2000 0xFF2B9959F4E3F121
from fractions import Fraction

STEP = Fraction(0.01)  # exactly the double nearest 0.01, as the scan's SCAN_STEP
FIRST = Fraction(-10)
LIMIT = Fraction(10)  # exclusive


def round_to_single(value):
    """The float nearest value, ties to even, as (its exact value, its bit pattern)."""
    if value == 0:
        return Fraction(0), 0
    sign = 1 if value < 0 else 0
    magnitude = abs(value)
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    if Fraction(2) ** exponent > magnitude:
        exponent -= 1
    assert Fraction(2) ** exponent <= magnitude < Fraction(2) ** (exponent + 1)
    assert -126 <= exponent <= 127, "outside the normal floats"
    scale = Fraction(2) ** (exponent - 23)
    scaled = magnitude / scale  # in [2**23, 2**24)
    mantissa = scaled.numerator // scaled.denominator
    rest = scaled - mantissa
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and mantissa % 2 == 1):
        mantissa += 1
    if mantissa == 1 << 24:
        mantissa >>= 1
        exponent += 1
    rounded = mantissa * Fraction(2) ** (exponent - 23)
    bits = (sign << 31) | ((exponent + 127) << 23) | (mantissa - (1 << 23))
    return (-rounded if sign else rounded), bits


FNV_OFFSET_BASIS = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def digest_word(digest, word):
    for shift in range(0, 32, 8):
        digest ^= (word >> shift) & 0xFF
        digest = (digest * FNV_PRIME) % (1 << 64)
    return digest


def main():
    digest = FNV_OFFSET_BASIS
    samples = 0
    x, bits = round_to_single(FIRST)
    while x < LIMIT:
        sign_class = 1 if 5 * x + 3 > 0 else 0
        digest = digest_word(digest, bits)
        digest = digest_word(digest, sign_class)
        samples += 1
        x, bits = round_to_single(x + STEP)
    print(samples, "0x%016X" % digest)


if __name__ == "__main__":
    main()
