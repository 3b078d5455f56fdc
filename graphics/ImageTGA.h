#pragma once

struct RwImage;
struct RwRaster;

// TGA images for the renderer kit: registered as its "tga" image format at
// renderer start-up, so every texture read that finds a ".tga" file comes here.
// Reads types 1, 2, 9 and 10 (8-bit colour-mapped, 24- and 32-bit true colour,
// plain or run-length); writes 24-bit true colour, or 32-bit with its alpha.
RwImage* ImageReadTGA(const char* imageName);
RwImage* ImageWriteTGA(RwImage* image, const char* imageName);
RwImage* ImageWriteTGAWithAlpha(RwImage* image, const char* imageName);
// The raster's alpha as a greyscale colour-mapped TGA; only 8888 rasters.
RwRaster* WriteRasterAlphaTGA(RwRaster* raster, const char* fileName);
