// Writes the shipped content's sounds and pictures: synthesized effects and procedural
// patterns, so nothing is downloaded. Usage: spyglass_gen_assets OUTPUT_FOLDER
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples per second. The synthesizers divide a sample index by it to get seconds, and WriteWav
// stores it in the header, so pitch and length survive a change of rate. The filter constant in
// Surf works per sample and would need retuning.
constexpr int kRate = 22050;

// Channels run from 0 to 1 with straight alpha: colour is not multiplied by `a`. WritePng clamps
// values outside the range, while WriteSmoothPng uses `a` as a weight before any clamping, so
// alpha must not be negative there.
struct Rgba {
    double r, g, b, a;
};

// Writes mono 16-bit PCM, with the header fields in the exact order the WAV format fixes. Samples
// are expected in -1 to 1; louder sums are flattened by the clamp rather than wrapping round in
// the 16-bit cast. The target folder must already exist.
void WriteWav(const std::filesystem::path& file, const std::vector<double>& samples)
{
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(samples[i], -1.0, 1.0) * 30000.0);
    std::ofstream out(file, std::ios::binary);
    // Both writers emit the value's bytes in the host's order. WAV fields are little-endian, so
    // this relies on running on a little-endian machine, as does the raw dump of `pcm` at the end.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per sample: half a second is 11025 samples, so 22050 bytes of data and a RIFF size
    // of 22086.
    std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 8 + 16 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // Length of the format chunk's body, followed by format 1 (plain PCM) and one channel.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // mono 16-bit and must change together with the sample type or channel count.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

/// A sum of decaying tones: each {start s, frequency Hz, length s, amplitude}.
std::vector<double> Tones(double seconds, std::initializer_list<std::array<double, 4>> tones)
{
    // The buffer length is fixed by `seconds`, not by the tones, so a tone that runs past it is
    // cut off. Callers leave room: in find.wav the second tone ends at 0.08 + 0.35 = 0.43 s of 0.5
    // s.
    std::vector<double> s(static_cast<std::size_t>(seconds * kRate), 0.0);
    for (const auto& [start, freq, length, amp] : tones) {
        for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            if (t > length) break;
            // A 5 ms linear attack avoids a click at the start. The decay is scaled to the tone's
            // own length, so it is down to exp(-4), about 2%, when the loop breaks and the cut is
            // hardly heard.
            double envelope = std::min(1.0, t * 200.0) * std::exp(-4.0 * t / length);
            // The second sine is the octave above at 30% strength, which gives the tone some body.
            // Tones are added, so overlapping ones can exceed 1 and meet the clamp in WriteWav.
            s[i] += amp * envelope * (std::sin(2 * kPi * freq * t) + 0.3 * std::sin(4 * kPi * freq * t));
        }
    }
    return s;
}

// A sawtooth that fades quickly. Its many harmonics make it sound harsh next to the near-pure
// notes of Tones.
std::vector<double> Buzz(double seconds, double freq)
{
    std::vector<double> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Subtracting the nearest whole cycle leaves a phase from -0.5 to 0.5, doubled to span -1
        // to 1. At 0.75 cycles the nearest whole is 1, so the value is 2 * -0.25 = -0.5.
        double saw = 2.0 * (t * freq - std::floor(t * freq + 0.5));
        s[i] = 0.5 * saw * std::exp(-6.0 * t) * std::min(1.0, t * 300.0);
    }
    return s;
}

// Calls `shade` once per texel, at the texel's centre, and stores the result as 8-bit RGBA. The
// coordinates therefore stay strictly between 0 and 1, which lets shaders turn products such as u
// * 8 into cell numbers without reaching the cell past the end.
void WritePng(const std::filesystem::path& file, int w, int h, const std::function<Rgba(double, double)>& shade)
{
    // The cast comes first so that the whole product is computed as size_t rather than int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // u, v from the bottom-left, like texture coordinates.
            Rgba c = shade((x + 0.5) / w, 1.0 - (y + 0.5) / h);
            // Rows are stored from the top down while v grows upwards, hence the 1.0 - ... in the
            // call above: row 0 receives the largest v.
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            // Adding 0.5 before the truncating cast rounds to the nearest byte: 0.5 becomes 127.5
            // + 0.5 = 128.
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 1.0) * 255.0 + 0.5);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 1.0) * 255.0 + 0.5);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 1.0) * 255.0 + 0.5);
            p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);
        }
    // The last argument is the row stride in bytes; rows are packed without padding.
    stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4);
}

/// Like WritePng, for shapes with hard edges: each texel averages 4 x 4 samples (colour weighted
/// by coverage), so edges stay smooth when the picture is drawn larger or smaller than its texels.
void WriteSmoothPng(const std::filesystem::path& file, int w, int h, const std::function<Rgba(double, double)>& shade)
{
    // Samples per side, so `shade` runs 16 times per texel. That is the price of smooth edges, and
    // the reason to keep shaders used here cheap.
    constexpr int kSub = 4;
    WritePng(file, w, h, [&](double u, double v) {
        const double du = 1.0 / w, dv = 1.0 / h;
        Rgba sum{0, 0, 0, 0};
        for (int j = 0; j < kSub; ++j)
            for (int i = 0; i < kSub; ++i) {
                // The offsets are -0.375, -0.125, 0.125 and 0.375 of a texel, spread evenly about
                // the centre that WritePng passes in, so the picture does not shift against an
                // unsmoothed one.
                Rgba c = shade(u + du * ((i + 0.5) / kSub - 0.5), v + dv * ((j + 0.5) / kSub - 0.5));
                // Colour is weighted by alpha because transparent samples are usually black. With
                // 8 opaque white samples and 8 clear ones, the result is white at alpha 0.5; a
                // plain average would give a grey fringe.
                sum.r += c.r * c.a;
                sum.g += c.g * c.a;
                sum.b += c.b * c.a;
                sum.a += c.a;
            }
        // With no coverage at all there is no colour to recover, and the division below would be 0
        // / 0.
        if (sum.a <= 0.0) return Rgba{0, 0, 0, 0};
        return Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (kSub * kSub)};
    });
}

// A repeatable pseudo-random number for a grid cell: the same arguments give the same value on
// each run, so the generated files do not vary. The range includes both 0 and 1, so code that
// scales it to an index must handle the top value.
double Hash(int x, int y)
{
    // The arithmetic is unsigned, where overflow wraps by definition. Negative coordinates convert
    // the same way, so cells left of or below zero work too.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>(h ^ (h >> 16)) / 4294967295.0;
}

// Smooth value noise from 0 to 1: hashes at the four surrounding grid corners, blended by
// position. One grid cell is one unit of the arguments, so callers set the size of the blotches by
// scaling them, with different factors for x and y to stretch the pattern.
double Noise(double x, double y)
{
    // Floor, not a plain cast, which would round negative values towards zero and fold the pattern
    // around the axes.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // An S-curve with zero slope at 0 and 1, so neighbouring cells join without a visible crease
    // along the grid lines.
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    double a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
    // Bilinear blending multiplied out. At a corner it returns that corner's hash: with both
    // weights 1, the terms of a, b and c cancel and d is left.
    return a + (b - a) * s(fx) + (c - a) * s(fy) + (a - b - c + d) * s(fx) * s(fy);
}

/// Inside a five-pointed star centred at (0.5, 0.5).
bool InStar(double u, double v, double outer, double inner)
{
    double x = u - 0.5, y = v - 0.5;
    // The quarter turn puts the zero angle straight down, which makes one of the five points face
    // straight up.
    double angle = std::atan2(y, x) + kPi / 2.0;
    double r = std::hypot(x, y);
    // Position within one fifth of the circle, from 0 to 1. Adding a full turn first keeps the
    // argument positive, since fmod would keep the sign of a negative angle.
    double sector = std::fmod(angle + 2 * kPi, 2 * kPi / 5.0) / (2 * kPi / 5.0);
    double t = std::abs(sector - 0.5) * 2.0; // 0 at a point, 1 between points
    // Squaring makes the sides curve inwards. With radii 0.48 and 0.2 the edge halfway between a
    // point and a notch is 0.2 + 0.28 * 0.25 = 0.27, where a linear falloff would give 0.34.
    double edge = inner + (outer - inner) * (1.0 - t) * (1.0 - t);
    return r < edge;
}

/// Inside the ellipse with centre (cx, cy) and radii (rx, ry).
bool InEllipse(double u, double v, double cx, double cy, double rx, double ry)
{
    double x = (u - cx) / rx, y = (v - cy) / ry;
    return x * x + y * y <= 1.0;
}

/// Within `width` of the segment from (x0, y0) to (x1, y1).
bool NearSegment(double u, double v, double x0, double y0, double x1, double y1, double width)
{
    double dx = x1 - x0, dy = y1 - y0;
    // Projects the point onto the line and clamps to the segment, so the stroke has rounded ends.
    // `width` is measured from the centre line, so the stroke is twice as thick. The two end
    // points must differ, or the division is by zero.
    double t = std::clamp(((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(u - (x0 + t * dx), v - (y0 + t * dy)) < width;
}

/// White noise shaped by a swell and a slow decay: surf on a beach.
std::vector<double> Surf(double seconds)
{
    std::vector<double> s(static_cast<std::size_t>(seconds * kRate));
    // The filter's running state. It has to persist from sample to sample, so the loop cannot be
    // split or reordered.
    double low = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Hash over the sample index in a fixed row serves as the noise source, mapped from 0..1
        // to -1..1, so the sound is the same on each run.
        double white = Hash(static_cast<int>(i), 17) * 2.0 - 1.0;
        low += 0.08 * (white - low); // a soft low-pass: a hiss, not a crackle
        // The half sine starts and ends at zero, so the sound has no click at either end. The
        // exponential pulls the peak forward: for 1.4 s it falls near 0.44 s instead of the
        // middle.
        double swell = std::sin(kPi * std::min(1.0, t / seconds)) * std::exp(-1.5 * t);
        // The factor restores some of the loudness that the low-pass takes away.
        s[i] = 1.6 * low * swell;
    }
    return s;
}

/// Two short falling chirps: a gull's cry.
std::vector<double> Cry()
{
    std::vector<double> s(static_cast<std::size_t>(0.5 * kRate), 0.0);
    // Start times of the two chirps. Each lasts 0.18 s, so the first ends before the second begins
    // at 0.22 s and they do not overlap.
    for (double start : {0.0, 0.22}) {
        double phase = 0.0;
        for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            if (t > 0.18) break;
            // The pitch falls from 2200 Hz to 1480 Hz over the chirp. Phase is accumulated step by
            // step because putting a changing frequency straight into sin(2 * pi * f * t) would
            // make the pitch fall twice as fast.
            phase += 2 * kPi * (2200.0 - 4000.0 * t) / kRate;
            // The half-sine envelope is zero at both ends of the chirp, so the break above causes
            // no click.
            s[i] += 0.35 * std::sin(phase) * std::sin(kPi * t / 0.18);
        }
    }
    return s;
}

/// A slow arpeggio over four chords, made to loop: every note has died away by the end.
std::vector<double> Music()
{
    // Note frequencies in Hz, one row per bar: C major, A minor, F major and G major, each listed
    // from the lowest note up.
    const double chords[4][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    // Four bars of 2 s each. The length must follow the bar count and the 0.5 s step used below.
    std::vector<double> s(static_cast<std::size_t>(8.0 * kRate), 0.0);
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 4; ++step) {
            double start = bar * 2.0 + step * 0.5;
            // The fourth step wraps back to the chord's first note and doubles it, an octave
            // higher: bar 0 plays 261.6, 329.6, 392.0 and 523.2 Hz.
            double freq = chords[bar][step % 3] * (step == 3 ? 2.0 : 1.0);
            for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
                double t = static_cast<double>(i) / kRate - start;
                // Notes start 0.5 s apart and last up to 1.2 s, so as many as three sound
                // together. At 0.18 * 1.2 at most per note their sum stays below 0.65, clear of
                // the clamp in WriteWav.
                if (t > 1.2) break;
                double envelope = std::min(1.0, t * 80.0) * std::exp(-3.0 * t);
                // The quieter sine is the third harmonic, three times the note's frequency.
                s[i] += 0.18 * envelope * (std::sin(2 * kPi * freq * t) + 0.2 * std::sin(6 * kPi * freq * t));
            }
        }
    return s;
}

} // namespace

// Writes the whole set into the folder given as the only argument. Apart from the shared helper
// lambdas and colours, the assets do not depend on one another, so one can be added or removed
// alone. File names and alpha values are what the content using them sees.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path out(argv[1]);
    // Both folders must exist before the first write, since opening a file does not create its
    // folder. Folders already there are left as they are.
    std::filesystem::create_directories(out / "sounds");
    std::filesystem::create_directories(out / "textures");

    WriteWav(out / "sounds/find.wav", Tones(0.5, {{0.0, 880, 0.3, 0.4}, {0.08, 1318.5, 0.35, 0.35}}));
    WriteWav(out / "sounds/miss.wav", Buzz(0.3, 110));
    // Four rising notes, C, E, G and the C above, started 0.15 s apart so that they ring into each
    // other; the last is held longest and ends at 1.35 s of 1.4 s.
    WriteWav(
        out / "sounds/victory.wav",
        Tones(1.4,
              {{0.0, 523.3, 0.5, 0.3}, {0.15, 659.3, 0.5, 0.3}, {0.3, 784.0, 0.5, 0.3}, {0.45, 1046.5, 0.9, 0.35}}));
    WriteWav(out / "sounds/click.wav", Tones(0.08, {{0.0, 1800, 0.05, 0.3}}));
    WriteWav(out / "sounds/music.wav", Music());
    // A locked level refuses a tap: two low, short knocks.
    WriteWav(out / "sounds/locked.wav", Tones(0.3, {{0.0, 196, 0.08, 0.45}, {0.11, 147, 0.1, 0.45}}));
    WriteWav(out / "sounds/pick.wav", Tones(0.25, {{0.0, 660, 0.2, 0.35}, {0.05, 990, 0.2, 0.25}}));

    WritePng(out / "textures/wood.png", 128, 128, [](double u, double v) {
        // About six bands across (40 radians), bent by up to 4 radians of noise. The noise changes
        // faster along v than along u, which makes the grain lines waver.
        double grain = std::sin((u * 40.0 + Noise(u * 6, v * 30) * 4.0) * 1.0) * 0.5 + 0.5;
        double k = 0.75 + 0.25 * grain;
        return Rgba{0.55 * k, 0.36 * k, 0.2 * k, 1.0};
    });
    WritePng(out / "textures/wallpaper.png", 128, 128, [](double u, double v) {
        // Eight repeats across, each half light stripe and half dark. The dot is centred at 0.75
        // of the repeat, the middle of the dark half. A whole number of repeats lets the picture
        // tile.
        bool stripe = std::fmod(u * 8.0, 1.0) < 0.5;
        double dot = std::hypot(std::fmod(u * 8.0, 1.0) - 0.75, std::fmod(v * 8.0, 1.0) - 0.5) < 0.12 ? 0.1 : 0.0;
        return stripe ? Rgba{0.86, 0.82, 0.70, 1} : Rgba{0.80 - dot, 0.74 - dot, 0.62, 1};
    });
    WritePng(out / "textures/tiles.png", 128, 128, [](double u, double v) {
        // The parity of column plus row gives the checkerboard. Eight cells each way is an even
        // number, so the alternation also continues across the edges when the texture repeats.
        bool dark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
        double n = 0.05 * Noise(u * 40, v * 40);
        return dark ? Rgba{0.25 + n, 0.28 + n, 0.32 + n, 1} : Rgba{0.75 + n, 0.76 + n, 0.78 + n, 1};
    });
    WritePng(out / "textures/star_filled.png", 64, 64, [](double u, double v) {
        return InStar(u, v, 0.48, 0.2) ? Rgba{1.0, 0.8, 0.15, 1} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/star_empty.png", 64, 64, [](double u, double v) {
        // The larger star cuts the outline and the smaller one inside it selects the fill, leaving
        // a light rim between the two.
        if (!InStar(u, v, 0.48, 0.2)) return Rgba{0, 0, 0, 0};
        return InStar(u, v, 0.40, 0.15) ? Rgba{0.25, 0.25, 0.3, 0.8} : Rgba{0.8, 0.8, 0.85, 1};
    });
    WritePng(out / "textures/panel.png", 64, 64, [](double u, double v) {
        // Distance to the nearest side. The 0.06 limit takes in four texels of 64, so the frame
        // has the same thickness on all sides.
        double edge = std::min({u, v, 1 - u, 1 - v});
        return edge < 0.06 ? Rgba{0.95, 0.85, 0.55, 1} : Rgba{0.16, 0.18, 0.28, 1};
    });
    WritePng(out / "textures/button.png", 64, 32, [](double u, double v) {
        double shade = 0.85 + 0.15 * v;
        return Rgba{0.25 * shade, 0.55 * shade, 0.35 * shade, 1};
    });
    // The padlock of a locked level: an icon drawn in a corner of the button, smooth at any size.
    WriteSmoothPng(out / "textures/lock.png", 128, 128, [](double u, double v) {
        const bool body = u > 0.2 && u < 0.8 && v > 0.08 && v < 0.56;
        const double r = std::hypot(u - 0.5, v - 0.56);
        // The ring is centred on the body's top edge at 0.56 and cut at 0.5, so its legs reach
        // into the body and no gap shows.
        const bool shackle = v > 0.5 && r > 0.15 && r < 0.24;
        const bool keyhole =
            std::hypot(u - 0.5, v - 0.36) < 0.06 || (std::abs(u - 0.5) < 0.025 && v > 0.18 && v < 0.36);
        // Tested before the body, which covers the same area and would otherwise hide it.
        if (keyhole) return Rgba{0.2, 0.18, 0.12, 1};
        return body || shackle ? Rgba{0.95, 0.82, 0.4, 1} : Rgba{0, 0, 0, 0};
    });
    // The dark round badge under a count drawn on a button.
    WriteSmoothPng(out / "textures/badge.png", 64, 64, [](double u, double v) {
        const double r = std::hypot(u - 0.5, v - 0.5);
        if (r > 0.48) return Rgba{0, 0, 0, 0};
        return r > 0.42 ? Rgba{0.95, 0.85, 0.55, 1} : Rgba{0.12, 0.14, 0.24, 1};
    });
    // The pause button's two bars and the centre-the-view button's target mark.
    WriteSmoothPng(out / "textures/pause.png", 128, 128, [](double u, double v) {
        const bool bar = v > 0.22 && v < 0.78 && ((u > 0.27 && u < 0.43) || (u > 0.57 && u < 0.73));
        return bar ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
    });
    WriteSmoothPng(out / "textures/centre.png", 128, 128, [](double u, double v) {
        const double r = std::hypot(u - 0.5, v - 0.5);
        const bool ring = r > 0.26 && r < 0.33;
        const bool dot = r < 0.08;
        // The ticks run from 0.2 to 0.45 on all four sides, so they cross the ring at 0.26 to 0.33
        // and stay clear of the centre dot.
        const bool tick = (std::abs(u - 0.5) < 0.035 && std::abs(v - 0.5) > 0.2 && std::abs(v - 0.5) < 0.45) ||
                          (std::abs(v - 0.5) < 0.035 && std::abs(u - 0.5) > 0.2 && std::abs(u - 0.5) < 0.45);
        return ring || dot || tick ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
    });
    WriteSmoothPng(out / "textures/magnifier.png", 128, 128, [](double u, double v) {
        double r = std::hypot(u - 0.42, v - 0.58);
        bool ring = r > 0.2 && r < 0.28;
        double along = (u - 0.6) - (0.4 - v);
        bool handle = std::abs((u - 0.6) + (v - 0.4)) < 0.09 && along > 0.0 && along < 0.5 && u > 0.55;
        if (ring || handle) return Rgba{0.95, 0.95, 1.0, 1};
        // Inside the ring the glass is half transparent, so whatever the icon is drawn over shows
        // through.
        return r <= 0.2 ? Rgba{0.6, 0.8, 1.0, 0.5} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/miss.png", 64, 64, [](double u, double v) {
        // Offsets from the two diagonals; the smaller one decides, which draws both strokes of the
        // cross. `inside` trims their ends to a square.
        double d1 = std::abs(u - v), d2 = std::abs(u + v - 1.0);
        bool inside = u > 0.12 && u < 0.88 && v > 0.12 && v < 0.88;
        return inside && std::min(d1, d2) < 0.09 ? Rgba{0.92, 0.15, 0.12, 1} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/key.png", 64, 32, [](double u, double v) {
        // u is doubled because the picture is twice as wide as high; without that the ring would
        // be an ellipse. The shaft starts at 0.38, inside the ring's right edge at 0.405, so the
        // two join.
        double ring = std::hypot(u * 2.0 - 0.45, v - 0.5);
        bool bow = ring > 0.18 && ring < 0.36;
        bool shaft = u > 0.38 && u < 0.95 && std::abs(v - 0.5) < 0.08;
        bool bit = u > 0.78 && u < 0.9 && v > 0.2 && v < 0.5;
        return bow || shaft || bit ? Rgba{0.85, 0.7, 0.2, 1} : Rgba{0, 0, 0, 0};
    });
    // The garden's keys: the same key at twice the texels, drawn at half the scale.
    WriteSmoothPng(out / "textures/key_hd.png", 128, 64, [](double u, double v) {
        // The same shape expressions as for key.png. A change to the key's outline has to be made
        // in both places, or the two versions will differ.
        double ring = std::hypot(u * 2.0 - 0.45, v - 0.5);
        bool bow = ring > 0.18 && ring < 0.36;
        bool shaft = u > 0.38 && u < 0.95 && std::abs(v - 0.5) < 0.08;
        bool bit = u > 0.78 && u < 0.9 && v > 0.2 && v < 0.5;
        return bow || shaft || bit ? Rgba{0.85, 0.7, 0.2, 1} : Rgba{0, 0, 0, 0};
    });
    // Target icons of the level framework's room, one per kind of object in it.
    const Rgba gold{0.95, 0.78, 0.35, 1}, none{0, 0, 0, 0};
    // The icon shaders capture the shared colours by reference, which works because WritePng calls
    // them and returns while those locals are still alive.
    WritePng(out / "textures/icon_cup.png", 64, 64, [&](double u, double v) {
        // The half width grows with height, from 0.2 at the base to 0.26 at the rim, so the cup
        // flares.
        double half = 0.2 + 0.06 * (v - 0.2) / 0.5;
        bool body = v > 0.2 && v < 0.7 && std::abs(u - 0.45) < half;
        double r = std::hypot(u - 0.7, v - 0.45);
        bool handle = u > 0.66 && r > 0.08 && r < 0.14;
        return body || handle ? gold : none;
    });
    WritePng(out / "textures/icon_book.png", 64, 64, [&](double u, double v) {
        if (!(u > 0.18 && u < 0.82 && v > 0.15 && v < 0.85)) return none;
        if (u < 0.27) return Rgba{0.7, 0.5, 0.2, 1};
        return std::abs(v - 0.5) < 0.03 && u > 0.4 && u < 0.7 ? Rgba{0.5, 0.35, 0.1, 1} : gold;
    });
    WritePng(out / "textures/icon_ball.png", 64, 64, [&](double u, double v) {
        if (!InEllipse(u, v, 0.5, 0.5, 0.36, 0.36)) return none;
        return std::abs(v - 0.5 - 0.15 * std::sin(u * 6.0)) < 0.06 ? Rgba{0.9, 0.35, 0.25, 1} : gold;
    });
    WritePng(out / "textures/icon_candle.png", 64, 64, [&](double u, double v) {
        if (u > 0.4 && u < 0.6 && v > 0.12 && v < 0.62) return gold;
        if (InEllipse(u, v, 0.5, 0.74, 0.07, 0.12)) return Rgba{1.0, 0.55, 0.1, 1};
        return none;
    });
    WritePng(out / "textures/icon_apple.png", 64, 64, [&](double u, double v) {
        if (InEllipse(u, v, 0.4, 0.45, 0.2, 0.26) || InEllipse(u, v, 0.6, 0.45, 0.2, 0.26)) return gold;
        if (NearSegment(u, v, 0.5, 0.68, 0.54, 0.84, 0.025)) return Rgba{0.45, 0.3, 0.15, 1};
        if (InEllipse(u, v, 0.64, 0.8, 0.1, 0.05)) return Rgba{0.3, 0.7, 0.3, 1};
        return none;
    });
    // Things hidden in the meadow picture.
    WritePng(out / "textures/shell.png", 64, 64, [](double u, double v) {
        // The fan spreads from a point low in the picture, at (0.5, 0.2), and the angles are
        // measured from there.
        double x = u - 0.5, y = v - 0.2;
        double r = std::hypot(x, y), a = std::atan2(y, x);
        // Cuts about 20 degrees from either side of the upper half-plane. Points below the origin
        // have negative angles and fall to the same test.
        if (r > 0.62 || a < 0.35 || a > kPi - 0.35) return Rgba{0, 0, 0, 0};
        double rib = 0.5 + 0.5 * std::cos(a * 18.0);
        return Rgba{0.98, 0.82 - 0.15 * rib, 0.72 - 0.2 * rib, 1};
    });
    WritePng(out / "textures/flower.png", 64, 64, [](double u, double v) {
        double x = u - 0.5, y = v - 0.5;
        double r = std::hypot(x, y), a = std::atan2(y, x);
        if (r < 0.12) return Rgba{1.0, 0.85, 0.2, 1};
        // The cosine makes five petals, with a radius between 0.16 and 0.44. The yellow heart's
        // 0.12 is below that minimum, so petals surround it on all sides.
        return r < 0.3 + 0.14 * std::cos(a * 5.0) ? Rgba{0.95, 0.35, 0.6, 1} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/mushroom.png", 64, 64, [](double u, double v) {
        if (v > 0.5 && InEllipse(u, v, 0.5, 0.5, 0.4, 0.36)) {
            bool spot = InEllipse(u, v, 0.36, 0.66, 0.06, 0.05) || InEllipse(u, v, 0.62, 0.72, 0.07, 0.05);
            return spot ? Rgba{1, 1, 1, 1} : Rgba{0.85, 0.15, 0.12, 1};
        }
        return u > 0.4 && u < 0.6 && v > 0.1 && v <= 0.5 ? Rgba{0.95, 0.92, 0.82, 1} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/coin.png", 64, 64, [](double u, double v) {
        double r = std::hypot(u - 0.5, v - 0.5);
        if (r > 0.42) return Rgba{0, 0, 0, 0};
        return r > 0.33 || r < 0.12 ? Rgba{0.85, 0.65, 0.1, 1} : Rgba{1.0, 0.82, 0.25, 1};
    });
    WritePng(out / "textures/feather.png", 64, 64, [](double u, double v) {
        // Along the diagonal from bottom-left to top-right.
        double along = (u + v) / std::sqrt(2.0), across = (v - u) / std::sqrt(2.0);
        if (NearSegment(u, v, 0.15, 0.15, 0.85, 0.85, 0.015)) return Rgba{0.3, 0.25, 0.2, 1};
        // Half width of the vane: zero at 0.3 along the diagonal, widest (0.16) at 0.775 and zero
        // again at 1.25. The clamp holds the sine at zero beyond either end.
        double width = 0.16 * std::sin(std::clamp((along - 0.3) / 0.95, 0.0, 1.0) * kPi);
        return along > 0.3 && std::abs(across) < width ? Rgba{0.45, 0.6, 0.95, 1} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/acorn.png", 64, 64, [](double u, double v) {
        // The cap comes before the nut, whose range reaches up to 0.6 and overlaps it. The overlap
        // avoids a gap, and the order lets the cap win.
        if (v > 0.55 && InEllipse(u, v, 0.5, 0.58, 0.3, 0.2)) return Rgba{0.45, 0.3, 0.15, 1};
        if (NearSegment(u, v, 0.5, 0.75, 0.52, 0.88, 0.03)) return Rgba{0.4, 0.28, 0.12, 1};
        return InEllipse(u, v, 0.5, 0.4, 0.24, 0.3) && v <= 0.6 ? Rgba{0.8, 0.55, 0.25, 1} : Rgba{0, 0, 0, 0};
    });
    // The two languages' flags, for the settings panel.
    WritePng(out / "textures/flag_en.png", 96, 64, [](double u, double v) {
        const Rgba blue{0.0, 0.14, 0.49, 1}, red{0.78, 0.06, 0.18, 1}, white{1, 1, 1, 1};
        // Measured in picture heights, since 96 x 64 is 1.5 to 1. This keeps the bars of the cross
        // equally thick and the diagonals at 45 degrees.
        double x = (u - 0.5) * 1.5, y = v - 0.5;
        // The tests run from the top layer down: red cross, its white border, red diagonals, their
        // white border, then blue. A different order would let the diagonals cut through the
        // cross.
        if (std::abs(x) < 0.06 || std::abs(y) < 0.06) return red;
        if (std::abs(x) < 0.12 || std::abs(y) < 0.12) return white;
        // Dividing by the square root of 2 turns the coordinate difference into the true distance
        // from the diagonal.
        double d1 = std::abs(x - y) / std::sqrt(2.0), d2 = std::abs(x + y) / std::sqrt(2.0);
        if (std::min(d1, d2) < 0.035) return red;
        return std::min(d1, d2) < 0.08 ? white : blue;
    });
    WritePng(out / "textures/flag_ru.png", 96, 64, [](double, double v) {
        if (v > 2.0 / 3.0) return Rgba{1, 1, 1, 1};
        return v > 1.0 / 3.0 ? Rgba{0.0, 0.22, 0.65, 1} : Rgba{0.84, 0.17, 0.12, 1};
    });
    WritePng(out / "textures/bubble.png", 64, 64, [](double u, double v) {
        double edge = std::min({u, v, 1 - u, 1 - v});
        return edge < 0.05 ? Rgba{0.3, 0.3, 0.35, 1} : Rgba{1.0, 0.98, 0.9, 0.97};
    });

    // The house ad: a night sky over a lit window seen through a spyglass, with gold stars.
    WritePng(out / "textures/house_ad.png", 512, 288, [](double u, double v) {
        // Scaled by the 16:9 shape of the picture so that the lens comes out round.
        double x = (u - 0.5) * 16.0 / 9.0, y = v - 0.5;
        double r = std::hypot(x + 0.25, y - 0.02);
        // From here the colour is painted from back to front: later statements overwrite `sky` or
        // tint what it already holds, so their order is the layering.
        Rgba sky{0.06 + 0.12 * v, 0.08 + 0.14 * v, 0.22 + 0.25 * v, 1};
        // The picture is divided into 180 x 100 nearly square cells, and roughly 0.8% of them
        // light up as stars.
        if (Hash(static_cast<int>(u * 180), static_cast<int>(v * 100)) > 0.992) sky = Rgba{1, 0.95, 0.8, 1};
        if (v < 0.18) sky = Rgba{0.16 + 0.05 * Noise(u * 30, v * 10), 0.13, 0.18, 1};
        bool window = std::abs(x - 0.35) < 0.13 && std::abs(y + 0.05) < 0.18;
        if (window)
            sky = (std::abs(x - 0.35) < 0.012 || std::abs(y + 0.05) < 0.012) ? Rgba{0.2, 0.15, 0.1, 1}
                                                                             : Rgba{1.0, 0.82, 0.4, 1};
        if (r < 0.3) {
            // The glow is 1 at the lens centre and 0 at its rim. It is added over the scene dimmed
            // to 60%, so the window still shows through the glass.
            double k = 1.0 - r / 0.3;
            sky = Rgba{sky.r * 0.6 + 0.35 * k, sky.g * 0.6 + 0.3 * k, sky.b * 0.6 + 0.15 * k, 1};
        }
        if (r > 0.3 && r < 0.34) sky = Rgba{0.95, 0.8, 0.35, 1};
        // Position along the diagonal through the lens centre; negative values lie to the lower
        // left. The tube starts at -0.45, which is 0.32 from the centre and so under the gold
        // ring, and ends at -0.8.
        double along = (x + 0.25) + (y - 0.02);
        if (std::abs((x + 0.25) - (y - 0.02)) < 0.05 && along < -0.45 && along > -0.8) sky = Rgba{0.55, 0.36, 0.2, 1};
        // Maps a patch around (0.82, 0.75) to the star's unit square. The factors 5 and 2.8 make
        // it about 102 texels each way, so the star is not stretched. Outside the patch the
        // distance exceeds the star's edge and the test fails.
        if (InStar(u * 5.0 - 3.6, v * 2.8 - 1.6, 0.48, 0.2)) sky = Rgba{1.0, 0.8, 0.15, 1};
        return sky;
    });
    // The house banner: a deep blue strip with a gold edge and a row of small stars.
    WritePng(out / "textures/banner.png", 364, 45, [](double u, double v) {
        if (v < 0.06 || v > 0.94) return Rgba{0.95, 0.8, 0.35, 1};
        // A star at each end, clear of the line of text in the middle; cells keep them square.
        double cell = u * 364.0 / 45.0;
        // The first cell and the last one, each one picture height wide, get their own 0 to 1
        // coordinate for InStar.
        if ((cell < 1.0 && InStar(cell, v, 0.42, 0.17)) ||
            (cell > 364.0 / 45.0 - 1.0 && InStar(cell - (364.0 / 45.0 - 1.0), v, 0.42, 0.17)))
            return Rgba{1.0, 0.82, 0.2, 1};
        return Rgba{0.1 + 0.08 * v, 0.16 + 0.1 * v, 0.42 + 0.2 * v, 1};
    });
    // A fingertip marker for the tutorial's gesture hints: a soft disc in a ring.
    WritePng(out / "textures/touch.png", 64, 64, [](double u, double v) {
        double r = std::hypot(u - 0.5, v - 0.5);
        if (r < 0.26) return Rgba{1, 1, 1, 0.85};
        if (r > 0.36 && r < 0.46) return Rgba{1, 1, 1, 0.6};
        return Rgba{0, 0, 0, 0};
    });
    // The daily reward: the menu's gift, the countdown's clock and the ticks of collected days.
    WritePng(out / "textures/gift.png", 64, 64, [](double u, double v) {
        bool box = u > 0.15 && u < 0.85 && v > 0.1 && v < 0.62;
        bool lid = u > 0.1 && u < 0.9 && v >= 0.62 && v < 0.72;
        bool ribbon = std::abs(u - 0.5) < 0.07 && v > 0.1 && v < 0.72;
        bool bow = v >= 0.72 && v < 0.9 && (std::hypot(u - 0.4, v - 0.8) < 0.09 || std::hypot(u - 0.6, v - 0.8) < 0.09);
        // Ribbon and bow are tested ahead of the box and lid they lie across.
        if (ribbon || bow) return Rgba{1.0, 0.82, 0.2, 1};
        if (box || lid) return Rgba{0.85, 0.2, 0.3, 1};
        return Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/clock.png", 64, 64, [](double u, double v) {
        double r = std::hypot(u - 0.5, v - 0.5);
        bool ring = r > 0.36 && r < 0.45;
        bool hour = std::abs(u - 0.5) < 0.04 && v > 0.5 && v < 0.75;
        bool minute = std::abs(v - 0.5) < 0.04 && u > 0.5 && u < 0.8;
        if (ring || hour || minute) return Rgba{0.95, 0.95, 1.0, 1};
        return r <= 0.36 ? Rgba{0.2, 0.3, 0.5, 0.85} : Rgba{0, 0, 0, 0};
    });
    WritePng(out / "textures/check.png", 64, 64, [](double u, double v) {
        bool shortLeg = std::abs((v - 0.45) + (u - 0.3)) < 0.09 && u > 0.15 && u < 0.42;
        // Steeper than the short leg, and started at 0.36, before that leg ends at 0.42, so the
        // two overlap at the corner.
        bool longLeg = std::abs((v - 0.25) - (u - 0.42) * 1.4) < 0.09 && u >= 0.36 && u < 0.88;
        return shortLeg || longLeg ? Rgba{0.3, 0.95, 0.4, 1} : Rgba{0, 0, 0, 0};
    });
    // The 2D picture level: a garden with a path, flowers and a pond, wider than the screen.
    // Water and clouds repeat seamlessly, so a scrolling offset never shows a seam.
    WritePng(out / "textures/water.png", 128, 128, [](double u, double v) {
        // Both waves make whole numbers of cycles across u and v (3 and 2, -1 and 5), so opposite
        // edges match. A fractional factor would bring back a seam. The sum stays within 0 to 1.
        double w = 0.5 + 0.25 * std::sin(2 * kPi * (3 * u + 2 * v)) + 0.25 * std::sin(2 * kPi * (5 * v - u));
        return Rgba{0.12 + 0.12 * w, 0.35 + 0.2 * w, 0.6 + 0.25 * w, 1};
    });
    WritePng(out / "textures/clouds.png", 128, 128, [](double u, double v) {
        // The sideways warp is itself a full sine period in v, so the pattern still repeats in
        // both directions.
        double c = 0.5 + 0.3 * std::sin(2 * kPi * (2 * u + std::sin(2 * kPi * v) * 0.3)) * std::sin(2 * kPi * v);
        // Stretches the contrast: values up to 0.45 become clear sky and higher ones rise steeply
        // to cloud.
        c = std::clamp((c - 0.45) * 2.5, 0.0, 1.0);
        return Rgba{0.55 + 0.45 * c, 0.7 + 0.3 * c, 0.95, 1};
    });
    WritePng(out / "textures/asphalt.png", 128, 128, [](double u, double v) {
        // One hash per texel, since 128 matches the picture's size. The sample sits at a texel's
        // centre, so the cast lands on the texel's own number.
        double n = 0.06 * Hash(static_cast<int>(u * 128), static_cast<int>(v * 128));
        return Rgba{0.2 + n, 0.2 + n, 0.22 + n, 1};
    });
    // Four shop signs in one vertical strip of square layers, layer 0 at the top.
    WritePng(out / "textures/signs.png", 64, 256, [](double u, double v) {
        // v counts from the bottom and layers from the top, hence the subtraction: v = 0.9 gives 3
        // - 3 = layer 0. The min keeps the index valid even for v = 1.
        const int layer = 3 - std::min(3, static_cast<int>(v * 4.0));
        const double y = std::fmod(v * 4.0, 1.0);
        static const Rgba kColours[] = {
            {0.85, 0.2, 0.2, 1}, {0.2, 0.6, 0.3, 1}, {0.2, 0.35, 0.8, 1}, {0.9, 0.7, 0.1, 1}};
        const bool border = u < 0.08 || u > 0.92 || y < 0.08 || y > 0.92;
        // A bar per layer number, so the layers also differ in shape.
        const bool mark = y > 0.4 && y < 0.6 && std::fmod(u * (layer + 1) * 2.0, 2.0) < 1.0 && u > 0.2 && u < 0.8;
        if (border) return Rgba{0.95, 0.95, 0.9, 1};
        return mark ? Rgba{1, 1, 1, 1} : kColours[layer];
    });
    // Drawn at about one texel per screen pixel, so its detail is texel-sized: grass in several
    // octaves of noise with blade streaks, round flowers and soft edges, rather than large flat
    // blocks that read as a blurred picture.
    WritePng(out / "textures/garden.png", 2048, 1024, [](double u, double v) {
        // Goes from 0 at e0 to 1 at e1 with soft ends. The limits must differ.
        auto smooth = [](double e0, double e1, double x) {
            double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
            return t * t * (3 - 2 * t);
        };
        // Blends from `a` at t = 0 to `b` at t = 1, and returns an opaque colour whatever the
        // inputs' alpha.
        auto mix = [](Rgba a, Rgba b, double t) {
            return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
        };
        // Position in texels. The noise cells and flower sizes below are given in this unit, so
        // these factors must match the size passed to WritePng.
        const double px = u * 2048.0, py = v * 1024.0;
        // Two sines of unrelated length keep the hill line from looking regular; it stays between
        // 0.718 and 0.782.
        const double horizon = 0.75 + 0.02 * std::sin(u * 11.0) + 0.012 * std::sin(u * 29.0 + 1.0);
        if (v > horizon) {
            double cloud = Noise(px / 90.0, py / 40.0) * 0.6 + Noise(px / 30.0, py / 15.0) * 0.4;
            cloud = smooth(0.55, 0.8, cloud);
            Rgba sky{0.45 + 0.25 * (v - 0.75) * 4, 0.68 + 0.12 * (v - 0.75) * 4, 0.95, 1};
            return mix(sky, Rgba{0.97, 0.98, 1.0, 1}, cloud * 0.85);
        }
        // Three octaves with cells of 64, 16 and 4 texels. The weights add up to 1, so n stays
        // within 0 to 1.
        double n =
            0.5 * Noise(px / 64.0, py / 64.0) + 0.3 * Noise(px / 16.0, py / 16.0) + 0.2 * Noise(px / 4.0, py / 4.0);
        // Blades: thin vertical streaks that vary along x from texel to texel.
        double blade = Hash(static_cast<int>(px), static_cast<int>(py / 6.0)) * 0.5 + Noise(px / 1.5, py / 12.0) * 0.5;
        double shade = 0.75 + 0.35 * n + 0.18 * (blade - 0.5);
        Rgba colour{0.22 * shade, 0.56 * shade, 0.18 * shade, 1};
        // A darker band of grass where it meets the horizon.
        colour = mix(colour, Rgba{0.16, 0.4, 0.16, 1}, smooth(horizon - 0.04, horizon, v) * 0.6);
        // Vertical distance from a winding centre line, not the true distance, so the path looks
        // narrower where it climbs. Gravel is solid up to 0.036 and gone at 0.042, about 43
        // texels.
        const double path = std::abs(v - 0.35 - 0.1 * std::sin(u * 9.0));
        Rgba gravel{0.74 + 0.12 * (Noise(px / 3.0, py / 3.0) - 0.5), 0.64 + 0.1 * (n - 0.5), 0.45, 1};
        colour = mix(colour, gravel, 1.0 - smooth(0.036, 0.042, path));
        // u is doubled for the 2:1 picture, so the pond is round, with a radius of 0.125 * 1024 =
        // 128 texels. It is painted after the path and covers it where they meet.
        const double pond = std::hypot((u - 0.7) * 2.0, v - 0.55);
        if (pond < 0.125) {
            double ripple = 0.5 + 0.5 * std::sin(pond * 260.0 + Noise(px / 20.0, py / 20.0) * 3.0);
            Rgba water{0.18 + 0.06 * ripple, 0.38 + 0.08 * ripple, 0.72 + 0.08 * ripple, 1};
            Rgba bank{0.45, 0.38, 0.25, 1};
            // Fades the bank into whatever lies below between 0.118 and 0.125. The next statement
            // then sets water out to 0.112, so the bank is the ring from there outwards.
            colour = mix(colour, pond < 0.11 ? water : bank, 1.0 - smooth(0.118, 0.125, pond));
            if (pond < 0.112) colour = water;
        } else if (path > 0.045) {
            // Flowers: one at a random place in each 24-texel cell, some cells without.
            const int cx = static_cast<int>(px / 24.0), cy = static_cast<int>(py / 24.0);
            // Neighbouring cells are searched too. A flower's centre can be 4.8 texels from its
            // cell's side while its petals and soft edge reach past 5, so looking only in the
            // texel's own cell would slice some flowers off.
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const int x = cx + ox, y = cy + oy;
                    // About 35% of the cells hold a flower. The choice and the position depend
                    // only on the cell, so the texels around a flower agree about it.
                    if (Hash(x * 7 + 1, y * 13 + 5) > 0.35) continue;
                    const double fx = (x + 0.2 + 0.6 * Hash(x, y * 3 + 1)) * 24.0;
                    const double fy = (y + 0.2 + 0.6 * Hash(x * 5 + 2, y)) * 24.0;
                    const double d = std::hypot(px - fx, py - fy);
                    // Five petals: the outline swings between 2.4 and 4.8 texels from the centre.
                    const double petals = 3.6 + 1.2 * std::cos(5.0 * std::atan2(py - fy, px - fx));
                    if (d > petals + 1.0) continue;
                    static const Rgba kPetals[] = {{0.95, 0.3, 0.5, 1}, {0.98, 0.9, 0.3, 1}, {0.95, 0.95, 0.98, 1}};
                    // Hash can return exactly 1, which would give index 3; the remainder folds it
                    // back to 0.
                    Rgba petal = kPetals[static_cast<int>(Hash(x + 11, y + 17) * 3.0) % 3];
                    Rgba flower = d < 1.4 ? Rgba{0.98, 0.75, 0.2, 1} : petal;
                    // The petal edge fades over one texel, from 0.5 inside the outline to 0.5
                    // outside, which stands in for the supersampling of WriteSmoothPng.
                    colour = mix(colour, flower, 1.0 - smooth(petals - 0.5, petals + 0.5, d));
                }
        }
        return colour;
    });
    // The seaside, a flat framework level: its picture (sky, sea and sand, 2048 × 1152 texels,
    // 20.48 × 11.52 world units), the props and targets on it, and the dialog's two speakers.
    WritePng(out / "textures/seaside.png", 2048, 1152, [](double u, double v) {
        const double aspect = 2048.0 / 1152.0;
        double n = Noise(u * 80, v * 45);
        // The waterline wavers between 0.382 and 0.418, well below the sea's horizon at 0.62.
        double shore = 0.4 + 0.012 * std::sin(u * 23.0) + 0.006 * std::sin(u * 61.0);
        if (v > 0.62) {
            // Returned before the clouds are worked out, so no cloud crosses the sun.
            if (std::hypot((u - 0.8) * aspect, v - 0.86) < 0.06) return Rgba{1.0, 0.92, 0.6, 1};
            // A product of two noises is large only where both are: 0.7 * 0.7 = 0.49 passes the
            // 0.42 limit, 0.6 * 0.6 = 0.36 does not. Clouds stay scattered.
            double cloud = Noise(u * 9, v * 14) * Noise(u * 17 + 3, v * 25);
            Rgba sky{0.45 + 0.25 * (1 - v), 0.7 + 0.15 * (1 - v), 0.95, 1};
            if (cloud > 0.42) return Rgba{0.97, 0.97, 1.0, 1};
            return sky;
        }
        if (v > shore) {
            double wave = 0.5 + 0.5 * std::sin(u * 140.0 + v * 300.0 + 6.0 * Noise(u * 20, v * 60));
            // 0 at the shore and 1 at the horizon; the water is lighter and its waves show more
            // strongly near the beach.
            double depth = (v - shore) / (0.62 - shore);
            if (v - shore < 0.008) return Rgba{0.95, 0.97, 1.0, 1};
            return Rgba{0.1 + 0.1 * wave * (1 - depth), 0.45 + 0.15 * (1 - depth) + 0.05 * wave, 0.7 + 0.1 * n, 1};
        }
        if (Hash(static_cast<int>(u * 400), static_cast<int>(v * 225)) > 0.993) return Rgba{0.6, 0.55, 0.5, 1};
        // Wet sand is darkest at the waterline and dries out over 0.05 of the height, about 58
        // texels.
        double wet = std::clamp(1.0 - (shore - v) / 0.05, 0.0, 1.0);
        return Rgba{0.93 - 0.2 * wet + 0.05 * n, 0.82 - 0.2 * wet + 0.05 * n, 0.58 - 0.12 * wet, 1};
    });
    const Rgba clear{0, 0, 0, 0};
    WritePng(out / "textures/starfish.png", 64, 64, [&](double u, double v) {
        if (!InStar(u, v, 0.46, 0.18)) return clear;
        return InStar(u, v, 0.3, 0.1) ? Rgba{1.0, 0.62, 0.3, 1} : Rgba{0.95, 0.45, 0.2, 1};
    });
    WritePng(out / "textures/anchor.png", 64, 64, [&](double u, double v) {
        const Rgba iron{0.3, 0.33, 0.38, 1};
        double ring = std::hypot(u - 0.5, v - 0.82);
        if (ring > 0.05 && ring < 0.1) return iron;
        if (NearSegment(u, v, 0.5, 0.72, 0.5, 0.15, 0.04) || NearSegment(u, v, 0.3, 0.62, 0.7, 0.62, 0.035))
            return iron;
        double arc = std::hypot(u - 0.5, v - 0.42);
        if (v < 0.42 && arc > 0.25 && arc < 0.31) return iron;
        return clear;
    });
    WritePng(out / "textures/bottle.png", 64, 64, [&](double u, double v) {
        if (v > 0.72 && v < 0.8 && std::abs(u - 0.5) < 0.07) return Rgba{0.55, 0.35, 0.2, 1};
        if (v > 0.55 && v <= 0.72 && std::abs(u - 0.5) < 0.06) return Rgba{0.2, 0.6, 0.35, 0.9};
        if (v > 0.1 && v <= 0.55 && std::abs(u - 0.5) < 0.16) {
            bool paper = v > 0.22 && v < 0.42 && std::abs(u - 0.5) < 0.09;
            return paper ? Rgba{0.95, 0.9, 0.75, 1} : Rgba{0.2, 0.6, 0.35, 0.85};
        }
        return clear;
    });
    // Builds the shader for either state from the same geometry, so exchanging the two pictures
    // does not move the bucket. `full` is captured by value because the parameter is gone once
    // this lambda returns; `clear` belongs to main and can stay a reference.
    auto bucket = [&](bool full) {
        return [&, full](double u, double v) {
            double half = 0.22 + 0.12 * (v - 0.1) / 0.55;
            if (v > 0.1 && v < 0.65 && std::abs(u - 0.5) < half)
                return std::abs(v - 0.5) < 0.04 ? Rgba{1.0, 0.85, 0.3, 1} : Rgba{0.88, 0.2, 0.18, 1};
            double handle = std::hypot(u - 0.5, v - 0.62);
            if (v > 0.62 && handle > 0.3 && handle < 0.33) return Rgba{0.4, 0.4, 0.45, 1};
            if (full && v >= 0.65 && InEllipse(u, v, 0.45, 0.7, 0.16, 0.09)) return Rgba{0.98, 0.75, 0.65, 1};
            return clear;
        };
    };
    WritePng(out / "textures/bucket.png", 64, 64, bucket(false));
    WritePng(out / "textures/bucket_full.png", 64, 64, bucket(true));
    WritePng(out / "textures/boat.png", 128, 64, [&](double u, double v) {
        double half = 0.3 + 0.18 * (v - 0.15) / 0.35;
        if (v > 0.15 && v < 0.5 && std::abs(u - 0.5) < half) {
            if (v > 0.44) return Rgba{0.45, 0.28, 0.15, 1};
            return std::fmod(v * 20.0, 2.0) < 0.15 ? Rgba{0.35, 0.22, 0.12, 1} : Rgba{0.62, 0.4, 0.22, 1};
        }
        return clear;
    });
    WritePng(out / "textures/lighthouse.png", 64, 128, [&](double u, double v) {
        if (v < 0.12 && InEllipse(u, v, 0.5, 0.0, 0.5, 0.14)) return Rgba{0.45, 0.42, 0.4, 1};
        double half = 0.24 - 0.1 * (v - 0.08) / 0.7;
        if (v >= 0.08 && v < 0.78 && std::abs(u - 0.5) < half)
            return std::fmod(v * 7.0, 1.0) < 0.5 ? Rgba{0.95, 0.95, 0.95, 1} : Rgba{0.85, 0.15, 0.15, 1};
        if (v >= 0.78 && v < 0.88 && std::abs(u - 0.5) < 0.12) return Rgba{1.0, 0.9, 0.45, 1};
        // The roof narrows from a half width of 0.16 to a point at 0.96.
        if (v >= 0.88 && v < 0.96 && std::abs(u - 0.5) < 0.16 - (v - 0.88) * 2.0) return Rgba{0.2, 0.2, 0.25, 1};
        return clear;
    });
    WritePng(out / "textures/beam.png", 128, 32, [&](double u, double v) {
        // A fan of light widening from its right end.
        double spread = 0.08 + 0.42 * (1.0 - u);
        if (std::abs(v - 0.5) > spread) return clear;
        return Rgba{1.0, 0.95, 0.55, 0.55 * u + 0.15};
    });
    // As with the bucket, both ships share one hull, mast and sail and differ only in the flag,
    // which is captured by value.
    auto ship = [&](bool flag) {
        return [&, flag](double u, double v) {
            double half = 0.42 - 0.1 * (0.3 - v) / 0.2;
            if (v > 0.1 && v < 0.3 && std::abs(u - 0.5) < half) return Rgba{0.25, 0.2, 0.3, 1};
            if (NearSegment(u, v, 0.5, 0.3, 0.5, 0.92, 0.012)) return Rgba{0.35, 0.25, 0.15, 1};
            if (v > 0.35 && v < 0.85 && u > 0.52 && u < 0.52 + 0.3 * (0.85 - v) / 0.5) return Rgba{0.97, 0.95, 0.9, 1};
            if (flag && v > 0.8 && v < 0.92 && u > 0.38 && u < 0.49) return Rgba{0.9, 0.2, 0.2, 1};
            return clear;
        };
    };
    WritePng(out / "textures/ship.png", 128, 96, ship(false));
    WritePng(out / "textures/ship_flag.png", 128, 96, ship(true));
    auto gull = [&](double lift) {
        return [&, lift](double u, double v) {
            // The wing line bends at the body: with lift 1 it is at 0.1 in the middle and about
            // 0.77 at the tips, and -1 mirrors it. Both frames pass through 0.5 at a quarter of
            // the width from the centre.
            double wing = 0.5 + lift * (std::abs(u - 0.5) - 0.25) * 1.6;
            if (u > 0.08 && u < 0.92 && std::abs(v - wing) < 0.09) return Rgba{0.97, 0.97, 0.97, 1};
            if (InEllipse(u, v, 0.5, 0.5, 0.09, 0.14)) return Rgba{0.9, 0.9, 0.92, 1};
            return clear;
        };
    };
    WritePng(out / "textures/gull_up.png", 64, 32, gull(1.0));
    WritePng(out / "textures/gull_down.png", 64, 32, gull(-1.0));
    WritePng(out / "textures/crab.png", 64, 64, [&](double u, double v) {
        // Eyes and stalks come before the body. The eye centres, at 0.36 and 0.64 across and 0.72
        // up, are repeated in eyelids.png.
        for (double x : {0.36, 0.64}) {
            if (InEllipse(u, v, x, 0.72, 0.07, 0.07))
                return InEllipse(u, v, x, 0.72, 0.03, 0.035) ? Rgba{0, 0, 0, 1} : Rgba{1, 1, 1, 1};
            if (NearSegment(u, v, x, 0.55, x, 0.66, 0.02)) return Rgba{0.8, 0.2, 0.15, 1};
        }
        if (InEllipse(u, v, 0.5, 0.4, 0.3, 0.18)) return Rgba{0.88, 0.25, 0.18, 1};
        if (InEllipse(u, v, 0.12, 0.55, 0.09, 0.07) || InEllipse(u, v, 0.88, 0.55, 0.09, 0.07))
            return Rgba{0.8, 0.2, 0.15, 1};
        for (double x : {0.25, 0.38, 0.62, 0.75})
            if (NearSegment(u, v, x, 0.3, x + (x < 0.5 ? -0.08 : 0.08), 0.12, 0.02)) return Rgba{0.8, 0.2, 0.15, 1};
        return clear;
    });
    WritePng(out / "textures/eyelids.png", 64, 64, [&](double u, double v) {
        // Same picture size and centres as the crab's eyes, with a radius of 0.08 against 0.07, so
        // the lids cover the eyes when laid over the crab. Moving the eyes means changing both.
        bool lid = InEllipse(u, v, 0.36, 0.72, 0.08, 0.08) || InEllipse(u, v, 0.64, 0.72, 0.08, 0.08);
        return lid ? Rgba{0.8, 0.2, 0.15, 1} : clear;
    });
    auto umbrella = [&](Rgba colour) {
        return [&, colour](double u, double v) {
            if (NearSegment(u, v, 0.5, 0.05, 0.5, 0.6, 0.02)) return Rgba{0.4, 0.35, 0.3, 1};
            if (v >= 0.55 && InEllipse(u, v, 0.5, 0.55, 0.46, 0.35)) {
                // The upper half-turn is split into six wedges of alternating colour. The v >=
                // 0.55 test keeps the angle from going negative.
                bool stripe = std::fmod(std::atan2(v - 0.55, u - 0.5) * 6.0 / kPi, 2.0) < 1.0;
                return stripe ? colour : Rgba{0.97, 0.97, 0.95, 1};
            }
            return clear;
        };
    };
    WritePng(out / "textures/umbrella_red.png", 64, 64, umbrella(Rgba{0.9, 0.2, 0.2, 1}));
    WritePng(out / "textures/umbrella_blue.png", 64, 64, umbrella(Rgba{0.2, 0.4, 0.9, 1}));
    WritePng(out / "textures/umbrella_yellow.png", 64, 64, umbrella(Rgba{0.98, 0.8, 0.15, 1}));
    WritePng(out / "textures/crate.png", 64, 64, [&](double u, double v) {
        if (u < 0.08 || u > 0.92 || v < 0.08 || v > 0.92) return clear;
        double edge = std::min({u, v, 1 - u, 1 - v});
        if (edge < 0.16 || NearSegment(u, v, 0.16, 0.16, 0.84, 0.84, 0.06)) return Rgba{0.5, 0.32, 0.16, 1};
        return Rgba{0.72, 0.5, 0.28, 1};
    });
    WritePng(out / "textures/glow.png", 64, 64, [&](double u, double v) {
        double r = std::hypot(u - 0.5, v - 0.5) * 2.0;
        if (r >= 1.0) return clear;
        // Squaring the falloff gives a bright core and a faint edge: alpha is 0.8 at the centre,
        // 0.2 halfway out and 0 at the rim, so no outline shows.
        return Rgba{1.0, 0.95, 0.6, 0.8 * (1.0 - r) * (1.0 - r)};
    });
    WritePng(out / "textures/captain.png", 64, 64, [&](double u, double v) {
        if (v > 0.68 && v < 0.85 && std::abs(u - 0.5) < 0.3) return Rgba{0.12, 0.16, 0.35, 1};
        if (v > 0.64 && v <= 0.68 && std::abs(u - 0.5) < 0.36) return Rgba{0.1, 0.1, 0.12, 1};
        if (InEllipse(u, v, 0.5, 0.45, 0.26, 0.26)) {
            if (v < 0.4) return Rgba{0.9, 0.9, 0.88, 1}; // a white beard
            if (InEllipse(u, v, 0.4, 0.52, 0.03, 0.03) || InEllipse(u, v, 0.6, 0.52, 0.03, 0.03))
                return Rgba{0, 0, 0, 1};
            return Rgba{0.95, 0.78, 0.65, 1};
        }
        return clear;
    });
    WritePng(out / "textures/girl.png", 64, 64, [&](double u, double v) {
        // The face is tested first and includes the fringe above 0.6. The larger hair ellipse at
        // the end then shows only around it.
        if (InEllipse(u, v, 0.5, 0.47, 0.24, 0.26)) {
            if (v > 0.6) return Rgba{0.55, 0.3, 0.15, 1};
            if (InEllipse(u, v, 0.41, 0.5, 0.03, 0.03) || InEllipse(u, v, 0.59, 0.5, 0.03, 0.03))
                return Rgba{0, 0, 0, 1};
            if (NearSegment(u, v, 0.44, 0.36, 0.56, 0.36, 0.015)) return Rgba{0.8, 0.3, 0.35, 1};
            return Rgba{0.98, 0.82, 0.7, 1};
        }
        if (InEllipse(u, v, 0.5, 0.52, 0.33, 0.36) && v > 0.25) return Rgba{0.55, 0.3, 0.15, 1};
        return clear;
    });
    WriteWav(out / "sounds/wave.wav", Surf(1.4));
    WriteWav(out / "sounds/gull.wav", Cry());
    WriteWav(out / "sounds/horn.wav", Tones(0.9, {{0.0, 146.8, 0.85, 0.45}, {0.0, 220.0, 0.85, 0.2}}));
    return 0;
}
