#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

// A character map ("CourtYard.walk.txt"): one character per map tile, each
// with its walk code and its tile of the tile page. The walk-grid writer
// and the data checks read it alike.
struct WalkMap
{
    struct Legend
    {
        int code = 0;
        int tile = 0;
        std::string name;
    };

    int tileSize = 0;
    std::map<char, Legend> legend;
    std::vector<std::string> rows;

    int Columns() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int Rows() const { return static_cast<int>(rows.size()); }
    int PixelWidth() const { return Columns() * tileSize; }
    int PixelHeight() const { return Rows() * tileSize; }

    char At(int column, int row) const { return rows[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    int CodeAt(int column, int row) const { return legend.at(At(column, row)).code; }
    // The walk code under a map pixel; 0 outside the map.
    int CodeAtPixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= PixelWidth() || y >= PixelHeight())
            return 0;
        return CodeAt(x / tileSize, y / tileSize);
    }

    // Reads the text; false, with what is wrong in error, when it is not a
    // complete map: every row as long as the first, every character in the
    // legend, codes 0 to 255.
    bool Parse(const std::string& text, std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        bool inMap = false;
        while (std::getline(lines, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("//", 0) == 0 || (line.empty() && !inMap))
                continue;
            if (inMap)
            {
                if (line.empty())
                    break;
                rows.push_back(line);
                continue;
            }
            std::istringstream fields(line);
            std::string word;
            fields >> word;
            if (word == "tile")
                fields >> tileSize;
            else if (word == "legend")
            {
                std::string character;
                Legend entry;
                fields >> character >> entry.code >> entry.tile;
                std::getline(fields >> std::ws, entry.name);
                if (character.size() != 1 || fields.fail() || entry.code < 0 || entry.code > 255 || entry.tile < 0)
                {
                    error = "bad legend line: " + line;
                    return false;
                }
                legend[character[0]] = entry;
            }
            else if (word == "map")
                inMap = true;
            else
            {
                error = "unknown line: " + line;
                return false;
            }
        }
        if (tileSize <= 0 || rows.empty() || legend.empty())
        {
            error = "no tile size, legend or map";
            return false;
        }
        for (size_t r = 0; r < rows.size(); ++r)
        {
            if (rows[r].size() != rows[0].size())
            {
                error = "row " + std::to_string(r) + " is not as long as the first";
                return false;
            }
            for (char c : rows[r])
            {
                if (legend.count(c) == 0)
                {
                    error = std::string("character '") + c + "' of row " + std::to_string(r) + " is not in the legend";
                    return false;
                }
            }
        }
        return true;
    }
};
