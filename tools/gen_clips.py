#!/usr/bin/env python3
"""Synthesises the seven cue clips into assets/ as mono PCM WAV files.

Each clip has a fixed sample format, rate and data size; the sound is built
from sine partials under simple envelopes, so the output is the same on every
run. Peaks stay below half of full scale: two cues sounding together must not
clip, and none of them should startle.
"""
import math
import pathlib
import struct

TAU = 2 * math.pi


def fade(i, n, attack, release):
    """Linear ramps at both ends keep the first and last samples silent."""
    g = 1.0
    if i < attack:
        g = i / attack
    if i >= n - release:
        g = min(g, (n - 1 - i) / release)
    return max(g, 0.0)


def click(rate, n):
    # Two high partials struck and damped within a few milliseconds.
    out = []
    for i in range(n):
        t = i / rate
        env = math.exp(-t / 0.006)
        s = 0.75 * math.sin(TAU * 2200 * t) + 0.25 * math.sin(TAU * 4700 * t)
        out.append(0.42 * env * s * fade(i, n, 22, 40))
    return out


def swap(rate, n):
    # An exponential glide from 320 Hz to 1500 Hz over the first 0.55 s,
    # fading out as it reaches the top.
    sweep = 0.55
    f0, f1 = 320.0, 1500.0
    k = math.log(f1 / f0) / sweep
    out = []
    for i in range(n):
        t = i / rate
        if t < sweep:
            phase = TAU * f0 * (math.exp(k * t) - 1) / k
        else:
            phase = TAU * f0 * (math.exp(k * sweep) - 1) / k + TAU * f1 * (t - sweep)
        env = min(1.0, t / 0.01) * (1.0 if t < 0.35 else math.exp(-(t - 0.35) / 0.08))
        s = math.sin(phase) + 0.3 * math.sin(2 * phase)
        out.append(0.34 * env * s * fade(i, n, 1, 200))
    return out


def refused(rate, n):
    # "Uh-uh": two low buzzes, the second a step lower, each a band-limited
    # square wave so nothing folds above the Nyquist limit.
    notes = [(0.00, 0.42, 150.0), (0.55, 0.50, 120.0)]
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for start, length, f in notes:
            u = t - start
            if 0 <= u < length:
                env = min(1.0, u / 0.012, (length - u) / 0.04)
                h = 1
                while h * f < rate / 2.5:
                    v += env * math.sin(TAU * h * f * u) / h
                    h += 2
        out.append(0.3 * v * fade(i, n, 1, 100))
    return out


def bell(t, f, partials, decay):
    s = 0.0
    for ratio, amp, rel in partials:
        s += amp * math.exp(-t / (decay * rel)) * math.sin(TAU * f * ratio * t)
    return s


CHIME = [(1.0, 1.0, 1.0), (2.0, 0.45, 0.6), (3.01, 0.25, 0.4), (4.2, 0.12, 0.25)]


def removal(rate, n):
    # A bright two-stroke chime, E6 then B6, ringing out over the clip.
    strikes = [(0.0, 1318.5), (0.09, 1975.5)]
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for start, f in strikes:
            u = t - start
            if u >= 0:
                v += min(1.0, u / 0.002) * bell(u, f, CHIME, 0.35)
        out.append(0.18 * v * fade(i, n, 1, 2000))
    return out


def brass(u, f, rate):
    """A few harmonics with falling weight, none above 0.45 x rate."""
    s = 0.0
    for h, amp in ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15)):
        if h * f < 0.45 * rate:
            s += amp * math.sin(TAU * h * f * u)
    return s


def victory(rate, n):
    # C5 E5 G5, C6, G5 and a held C6 over a C major chord that dies away.
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.5
    notes = [(0.00, 0.16, [c5]), (0.18, 0.16, [e5]), (0.36, 0.16, [g5]),
             (0.54, 0.32, [c6]), (0.90, 0.16, [g5]), (1.08, 2.2, [c6, e5, g5])]
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for start, length, freqs in notes:
            u = t - start
            if 0 <= u < length:
                env = min(1.0, u / 0.01, (length - u) / 0.03)
                if length > 1:
                    env *= math.exp(-u / 0.9)
                for f in freqs:
                    v += env * brass(u, f, rate) / len(freqs)
        out.append(0.24 * v * fade(i, n, 1, 400))
    return out


def cancel(rate, n):
    # A blip gliding down an octave and a half and dying away.
    f0, f1, glide = 900.0, 320.0, 0.3
    k = math.log(f1 / f0) / glide
    out = []
    for i in range(n):
        t = i / rate
        if t < glide:
            phase = TAU * f0 * (math.exp(k * t) - 1) / k
        else:
            phase = TAU * f0 * (math.exp(k * glide) - 1) / k + TAU * f1 * (t - glide)
        env = min(1.0, t / 0.005) * math.exp(-t / 0.12)
        out.append(0.42 * env * math.sin(phase) * fade(i, n, 1, 300))
    return out


def hover(rate, n):
    # A soft, low tick: quiet and mellow, since it sounds on every square crossed.
    out = []
    for i in range(n):
        t = i / rate
        env = min(1.0, t / 0.002) * math.exp(-t / 0.018)
        out.append(0.2 * env * math.sin(TAU * 1100 * t) * fade(i, n, 1, 100))
    return out


# name, synthesiser, bits, rate, sample data bytes, carries a fact chunk
CLIPS = [
    ("click", click, 8, 22050, 1031, False),
    ("swap", swap, 8, 22050, 15876, False),
    ("refused", refused, 8, 11025, 12587, False),
    ("removal", removal, 8, 22050, 37251, True),
    ("victory", victory, 8, 8000, 28015, True),
    ("cancel", cancel, 8, 11025, 7696, False),
    ("hover", hover, 16, 11025, 3556, False),
]


def encode(samples, bits):
    if bits == 8:
        # unsigned, silence at 128
        return bytes(max(0, min(255, 128 + round(s * 127))) for s in samples)
    return b"".join(struct.pack("<h", max(-32768, min(32767, round(s * 32767)))) for s in samples)


def wav(samples, bits, rate, fact):
    data = encode(samples, bits)
    block = bits // 8
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if fact:
        body += b"fact" + struct.pack("<II", 4, len(samples))
    body += b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"   # chunks start on even offsets; the size field stays exact
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    out_dir = pathlib.Path(__file__).resolve().parent.parent / "assets"
    out_dir.mkdir(exist_ok=True)
    for name, synth, bits, rate, size, fact in CLIPS:
        n = size // (bits // 8)
        samples = synth(rate, n)
        assert len(samples) == n and max(abs(s) for s in samples) < 0.5, name
        (out_dir / f"{name}.wav").write_bytes(wav(samples, bits, rate, fact))
        print(f"{name}.wav: {n} samples, {n / rate:.2f} s, peak {max(abs(s) for s in samples):.2f}")


if __name__ == "__main__":
    main()
