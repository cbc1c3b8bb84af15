// Build-time generator of the animated logo's assets: reads the logo (one SVG path of closed triangles) and
// writes a C++ source holding that SVG text and the recorded start-up animation stream: 200 frames of 37
// shapes (the text layer, then the 36 triangles of the start-up animation in their sequence order).
//
//   MakeLogoRecording <logo.svg> <output.cpp>
//
// The choreography: a short pause; the triangles fly in from scattered places, turning, in changing colours;
// the assembled logo in white with the text layer rising below it; a colour sweep to teal with fading white
// outlines; the text layer fading out. Random numbers come from a fixed seed, so every build writes the
// same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kFrames = 200;
constexpr float kLogoSize = 100.0f; // the progress overlay's logo size: the layer starts 1.5 sizes down
constexpr float kPi = 3.14159265358979f;

const int kSeq1[36] = { 31, 33, 27, 30, 22, 25, 19, 16, 15, 12, 11, 7,  8,  4,  3,  1,  0,  2,
                        5,  6,  9,  10, 13, 14, 17, 21, 26, 24, 28, 29, 23, 20, 18, 24, 28, 32 };

struct Point
{
    float x, y;
};

struct Colour
{
    float r, g, b;
};

const Colour kWhite { 255.0f, 255.0f, 255.0f };
const Colour kTeal { 72.0f, 179.0f, 179.0f };

std::uint32_t Argb(int alpha, Colour c)
{
    auto byte = [](float v) { return (std::uint32_t) std::clamp((int) v, 0, 255); };
    return ((std::uint32_t) std::clamp(alpha, 0, 255) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

Colour Mix(Colour a, Colour b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

/** Affine transform in the logo's order: scale x, shear x, move x, shear y, scale y, move y. */
struct Transform
{
    float m[6] = { 1, 0, 0, 0, 1, 0 };

    static Transform RotationAbout(float angle, Point c, Point move)
    {
        const float cs = std::cos(angle), sn = std::sin(angle);
        Transform t;
        t.m[0] = cs;
        t.m[1] = -sn;
        t.m[2] = c.x - cs * c.x + sn * c.y + move.x;
        t.m[3] = sn;
        t.m[4] = cs;
        t.m[5] = c.y - sn * c.x - cs * c.y + move.y;
        return t;
    }

    static Transform ScaleThenMove(float scale, float moveY)
    {
        Transform t;
        t.m[0] = scale;
        t.m[4] = scale;
        t.m[5] = moveY;
        return t;
    }
};

/** The centres of the logo's triangles, in the coordinates the logo draws them in (centred on the origin). */
std::vector<Point> TriangleCentres(const std::string& svg)
{
    std::vector<Point> centres;
    const auto pathAt = svg.find("<path d=");
    if (pathAt == std::string::npos)
        return centres;
    const auto open = svg.find('"', pathAt);
    const auto close = svg.find('"', open + 1);
    std::istringstream tokens(svg.substr(open + 1, close - open - 1));

    std::vector<std::vector<Point>> triangles;
    std::vector<Point> points;
    float maxX = 0, maxY = 0;
    std::string token;
    while (tokens >> token)
    {
        if (token == "Z")
        {
            points.clear();
            continue;
        }
        const auto comma = token.find(',');
        if (comma == std::string::npos)
            continue;
        const Point p { std::stof(token.substr(1, comma - 1)), std::stof(token.substr(comma + 1)) };
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        points.push_back(p);
        if (points.size() == 3)
            triangles.push_back(points);
    }
    for (auto& t : triangles)
    {
        float x0 = t[0].x, x1 = t[0].x, y0 = t[0].y, y1 = t[0].y;
        for (auto& p : t)
        {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        centres.push_back({ (x0 + x1) / 2 - maxX / 2, (y0 + y1) / 2 - maxY / 2 });
    }
    return centres;
}

class Writer
{
public:
    void Int(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((unsigned char) ((v >> (8 * i)) & 0xff));
    }
    void IntValue(std::uint32_t v)
    {
        bytes.push_back(1);
        Int(v);
    }
    void FloatValue(float f)
    {
        std::uint32_t v;
        static_assert(sizeof(v) == sizeof(f));
        std::memcpy(&v, &f, sizeof(v));
        bytes.push_back(2);
        Int(v);
    }
    void TransformValues(const Transform& t)
    {
        for (float v : t.m)
            FloatValue(v);
    }

    std::vector<unsigned char> bytes;
};

/** One triangle's flight: where it starts, when it leaves and how often it turns. */
struct Flight
{
    Point start;
    int delay;
    float turns;
    float colourPhase;
};

std::vector<unsigned char> Record(const std::vector<Point>& centres)
{
    std::mt19937 random(0x4b6f7276u);
    auto nextInt = [&random](int n) { return (int) (random() % (std::uint32_t) n); };

    std::vector<Flight> flights;
    for (int k = 0; k < 36; ++k)
        flights.push_back({ { (float) (nextInt(200) - 100), (float) (nextInt(200) - 100) },
                            nextInt(12),
                            1.0f + (float) nextInt(3) * 0.5f,
                            (float) nextInt(100) / 100.0f });

    Writer out;
    out.Int(kFrames);
    for (int f = 0; f < kFrames; ++f)
    {
        out.Int(37);

        // The text layer: visible from the assembled logo on, rising and shrinking, faded out at the end.
        float opacity = 0.0f;
        if (f >= 65)
            opacity = 1.0f;
        if (f >= 165)
            opacity = std::max(0.0f, 1.0f - (float) (f - 164) / 35.0f);
        const int since = std::max(0, f - 65);
        out.Int(7);
        out.FloatValue(opacity);
        out.TransformValues(
            Transform::ScaleThenMove(1.0f - 0.001f * (float) since, kLogoSize * 1.5f - 0.1f * (float) since));

        for (int k = 0; k < 36; ++k)
        {
            const int pathIndex = kSeq1[k];
            const Point c = pathIndex < (int) centres.size() ? centres[(size_t) pathIndex] : Point { 0, 0 };
            const Flight& flight = flights[(size_t) k];

            std::uint32_t fill = 0;
            std::uint32_t stroke = 0;
            Transform transform;

            const int flightStart = 15 + flight.delay;
            if (f < flightStart)
            {
                fill = 0; // not there yet: nothing drawn
            }
            else if (f < 65)
            {
                const float t = std::min(1.0f, (float) (f - flightStart) / 38.0f);
                const float e = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
                const float swirl = (1.0f - e) * kPi;
                const Point away { flight.start.x - c.x, flight.start.y - c.y };
                const Point offset { (away.x * std::cos(swirl) - away.y * std::sin(swirl)) * (1.0f - e),
                                     (away.x * std::sin(swirl) + away.y * std::cos(swirl)) * (1.0f - e) };
                transform = Transform::RotationAbout((1.0f - e) * 2.0f * kPi * flight.turns, c, offset);
                const float phase = std::fmod(flight.colourPhase + (float) f * 0.04f, 1.0f);
                const Colour colour =
                    phase < 0.5f ? Mix(kWhite, kTeal, phase * 2.0f) : Mix(kTeal, kWhite, phase * 2.0f - 1.0f);
                const int alpha = std::min(255, (f - flightStart) * 51);
                fill = Argb(alpha, t >= 1.0f ? kWhite : colour);
            }
            else if (f < 70)
            {
                fill = Argb(255, kWhite);
            }
            else
            {
                const int sweepStart = 70 + (k * 3) / 2;
                if (f < sweepStart)
                {
                    fill = Argb(255, kWhite);
                }
                else
                {
                    const float t = std::min(1.0f, (float) (f - sweepStart) / 35.0f);
                    fill = Argb(255, Mix(kWhite, kTeal, t));
                    const int alpha = (int) std::lround(255.0 * std::pow(0.95, f - sweepStart));
                    stroke = alpha < 11 ? 0 : Argb(alpha, kWhite);
                }
            }

            out.Int(8);
            out.IntValue(fill);
            out.IntValue(stroke);
            out.TransformValues(transform);
        }
    }
    out.bytes.push_back(0); // a closing byte that readers do not read
    return out.bytes;
}

std::string CString(const std::string& text)
{
    std::string s = "\"";
    for (char c : text)
    {
        if (c == '\\' || c == '"')
            s += '\\', s += c;
        else if (c == '\n')
            s += "\\n\"\n    \"";
        else
            s += c;
    }
    return s + "\"";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: MakeLogoRecording <logo.svg> <output.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (! in)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto centres = TriangleCentres(svg);
    if (centres.size() != 34)
    {
        std::cerr << "the logo must hold 34 triangles, it holds " << centres.size() << "\n";
        return 1;
    }
    const auto bytes = Record(centres);

    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated by widgets/tools/MakeLogoRecording.cpp from the logo SVG; do not edit.\n"
        << "#include \"widgets/logo/KorvaneKAssets.h\"\n\nnamespace KorvaneKAssets\n{\n"
        << "const char* const logoSvg = " << CString(svg) << ";\n\n"
        << "const unsigned char g_anim3_tmp[] = {";
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : "") << (int) bytes[i] << ",";
    out << "\n};\n\nconst std::size_t g_anim3_tmpSize = sizeof(g_anim3_tmp);\n} // namespace KorvaneKAssets\n";
    return out ? 0 : 1;
}
