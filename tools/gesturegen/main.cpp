// Writes a gesture template file from its shape list.
//
//   pw_gesturegen <shapes.txt> <out.gestures>
//
// The shape list: "//" starts a comment, blank lines are skipped. "points
// <n>" sets the number of directions of the templates that follow (20 when
// not given). "gesture <name>" starts a template (a name of at most 15
// characters); the lines after it draw its path on the screen (x right,
// y down), each piece going on from where the last one ended:
//   line <x> <y> [<x> <y> ...]     straight lines through the points
//   arc <cx> <cy> <r> <from> <to>  a circular arc, angles in degrees
//                                  (0 right, 90 down), from one to the other
// The path is cut into n pieces of equal length; each piece's direction,
// a unit vector, is one point of the template, as a drawn stroke is cut.
//
// The file, little-endian: 8 bytes "GESTURES", the template count (32-bit),
// then per template: the point count (32-bit), the name in 16 bytes
// (NUL-padded), a flag word (0), the bounds of the running sum of the
// directions as bottom, right, top, left (floats), then the points, each
// x, y, z (floats, z 0).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kNameBytes = 16;
constexpr int kDefaultPoints = 20;
constexpr int kMaxPoints = 1024;
constexpr double kArcStepDegrees = 1.0;
constexpr double kPi = 3.14159265358979323846;

struct Point
{
    double x;
    double y;
};

struct Gesture
{
    std::string name;
    int points = kDefaultPoints;
    std::vector<Point> path;
    int line = 0;
};

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutFloat(std::vector<unsigned char>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put32(out, bits);
}

// The point at distance s along the path (cumulative lengths in lengths).
Point PointAt(const std::vector<Point>& path, const std::vector<double>& lengths, double s)
{
    for (size_t k = 1; k < path.size(); ++k)
    {
        if (s > lengths[k] && k + 1 < path.size())
            continue;
        const double segment = lengths[k] - lengths[k - 1];
        const double u = segment > 0.0 ? (s - lengths[k - 1]) / segment : 0.0;
        return {path[k - 1].x + u * (path[k].x - path[k - 1].x), path[k - 1].y + u * (path[k].y - path[k - 1].y)};
    }
    return path.back();
}

// The n unit directions of the path cut into n pieces of equal length;
// false when the path has no length.
bool Directions(const Gesture& gesture, std::vector<Point>& out)
{
    std::vector<double> lengths(gesture.path.size(), 0.0);
    for (size_t k = 1; k < gesture.path.size(); ++k)
        lengths[k] = lengths[k - 1] + std::hypot(gesture.path[k].x - gesture.path[k - 1].x,
                                                 gesture.path[k].y - gesture.path[k - 1].y);
    const double total = lengths.empty() ? 0.0 : lengths.back();
    if (total <= 0.0)
        return false;
    out.clear();
    Point previous = gesture.path.front();
    for (int i = 1; i <= gesture.points; ++i)
    {
        const Point next = PointAt(gesture.path, lengths, total * i / gesture.points);
        const double dx = next.x - previous.x;
        const double dy = next.y - previous.y;
        const double length = std::hypot(dx, dy);
        out.push_back(length > 0.0 ? Point{dx / length, dy / length} : Point{0.0, 0.0});
        previous = next;
    }
    return true;
}

bool Fail(const char* file, int line, const std::string& why)
{
    std::fprintf(stderr, "%s:%d: %s\n", file, line, why.c_str());
    return false;
}

bool Parse(const char* file, const std::string& text, std::vector<Gesture>& gestures)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int points = kDefaultPoints;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "points")
        {
            if (!(words >> points) || points < 1 || points > kMaxPoints)
                return Fail(file, number, "\"points\" wants a count from 1 to 1024");
            continue;
        }
        if (word == "gesture")
        {
            Gesture gesture;
            if (!(words >> gesture.name) || gesture.name.size() >= static_cast<size_t>(kNameBytes))
                return Fail(file, number, "\"gesture\" wants a name of 1 to 15 characters");
            gesture.points = points;
            gesture.line = number;
            gestures.push_back(gesture);
            continue;
        }
        if (gestures.empty())
            return Fail(file, number, "\"" + word + "\" before the first \"gesture\"");
        std::vector<Point>& path = gestures.back().path;
        if (word == "line")
        {
            Point p;
            int count = 0;
            while (words >> p.x >> p.y)
            {
                path.push_back(p);
                ++count;
            }
            if (count == 0 || !words.eof())
                return Fail(file, number, "\"line\" wants pairs of numbers");
            continue;
        }
        if (word == "arc")
        {
            double cx, cy, r, from, to;
            if (!(words >> cx >> cy >> r >> from >> to) || r <= 0.0)
                return Fail(file, number, "\"arc\" wants a centre, a positive radius and two angles");
            const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / kArcStepDegrees)));
            for (int i = 0; i <= steps; ++i)
            {
                const double a = (from + (to - from) * i / steps) * kPi / 180.0;
                path.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            continue;
        }
        return Fail(file, number, "unknown word \"" + word + "\"");
    }
    if (gestures.empty())
        return Fail(file, number, "no gesture");
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pw_gesturegen <shapes.txt> <out.gestures>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "pw_gesturegen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Gesture> gestures;
    if (!Parse(argv[1], text.str(), gestures))
        return 1;

    std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char*>("GESTURES"),
                                     reinterpret_cast<const unsigned char*>("GESTURES") + 8);
    Put32(bytes, static_cast<uint32_t>(gestures.size()));
    for (const Gesture& gesture : gestures)
    {
        std::vector<Point> directions;
        if (!Directions(gesture, directions))
        {
            Fail(argv[1], gesture.line, "the path of \"" + gesture.name + "\" has no length");
            return 1;
        }
        Put32(bytes, static_cast<uint32_t>(directions.size()));
        char name[kNameBytes] = {};
        std::memcpy(name, gesture.name.data(), gesture.name.size());
        bytes.insert(bytes.end(), name, name + kNameBytes);
        Put32(bytes, 0);
        // The bounds of the running sum, as a drawn stroke's template keeps them.
        double sx = 0.0, sy = 0.0, left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        for (const Point& d : directions)
        {
            sx += d.x;
            sy += d.y;
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
        }
        for (double edge : {bottom, right, top, left})
            PutFloat(bytes, static_cast<float>(edge));
        for (const Point& d : directions)
        {
            PutFloat(bytes, static_cast<float>(d.x));
            PutFloat(bytes, static_cast<float>(d.y));
            PutFloat(bytes, 0.0f);
        }
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "pw_gesturegen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
