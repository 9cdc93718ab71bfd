#pragma once

// What surfplot draws, built once from a request: the surface (the
// Mandelbrot surface or a function's), the words that name it (the timing
// box's title, the banner's lines, the picture's captions), the view box and
// what a fitted view keeps inside the picture. The run asks the scene for its
// words, its view and its drawing, never which surface it is.

#include <memory>
#include <optional>
#include <string>

#include "demo/function_surface.h"
#include "demo/run.h"
#include "figure/figure.h"
#include "plot/font.h"
#include "plot/image.h"
#include "plot/projection.h"

// A function's and a data file's surfaces are drawn alike, as a figure; so
// is the Mandelbrot surface when asked (kMandelbrotFigure), its heights on a
// grid of about one cell per pixel of the figure's box.
enum class SurfaceKind { kMandelbrot, kFunction, kData, kMandelbrotFigure };

struct SceneWords {
    std::string title;        // the timing box's title: the timer keeps a pointer to it
    std::string subtitle;     // the banner's line under the program's name
    std::string surface;      // the banner's "The surface: ..." text
    std::string over;         // the banner's "over ..., seen from ..." text
    std::string captions[3];  // the picture's captions, top down
    bool fitted = false;      // the view is fitted to the surface (the banner says so)
};

struct SurfplotScene {
    SurfaceKind kind = SurfaceKind::kMandelbrot;
    SceneWords words;
    FunctionSurface surface;  // a figure's values; empty for the plain Mandelbrot surface
    kov::plot::ViewBox box;   // the view box (drawing units), its cube, the angles, the eye
    kov::plot::Vector3 shownLow;  // what a fitted view keeps inside the picture
    kov::plot::Vector3 shownHigh;
    bool fit = false;  // fitted below the captions; otherwise the default framing
    // A figure's style and the z range it shows, in the surface's own units.
    kov::figure::FigureStyle figure;
    double figureZLow = 0.0;
    double figureZHigh = 1.0;
    // The outline font of the figure's type; none when no outline font could
    // be found (the figure then letters in the bitmap font).
    std::shared_ptr<kov::figure::Typeface> face;
};

// The figure's values: the function's grid and values in its own units.
kov::figure::FigureData SceneFigureData(const SurfplotScene& scene);

// The scene's words for a request; a function need not be evaluated, nor a
// data file read, for them.
SceneWords DescribeScene(const SurfplotRequest& request);

// The scene of a request: its words, and for a function its values over the
// grid (EvaluateFunctionSurface), for a data file the heights it holds
// (ReadDataSurface), and the box they span. Returns false with the reason in
// *why (when why is not null), led by the option or the file's name, when the
// surface cannot be drawn.
bool BuildScene(const SurfplotRequest& request, SurfplotScene& scene, std::string* why);

// The view the scene is drawn in on an image: fitted (the shown box inside
// the picture less a margin, below the captions, at the default eye
// distance), or when not fitted or too small to fit into, the default view
// scaled with the picture (the default picture's framing along its tighter
// side). Nothing for a box without volume.
std::optional<kov::plot::View> SceneView(const SurfplotScene& scene, const kov::plot::Image& image);

// The scene's words for its picture on the image in the view: the Mandelbrot
// surface's caption names the grid step the picture is drawn on (coarser on
// small pictures, see MandelbrotGridStride).
SceneWords PictureWords(const SurfplotScene& scene, const kov::plot::Image& image,
                        const kov::plot::View& view);

// One frame of the scene into the image. The Mandelbrot surface is drawn in
// threads horizontal bands at once (demo/bands.h; the pixels are the same for
// any number); a function's figure clears the image (in threads bands) and
// draws itself whole, its text in the font. Returns the edges of no length met.
int DrawScene(const SurfplotScene& scene, kov::plot::Image& image, const kov::plot::View& view,
              const kov::plot::Font& font, int threads = 1);

// The scene's figure as an SVG document of the image's size (figure/svg.h),
// its text in the font when the scene has no outline face. Empty for the
// Mandelbrot surface, which has no figure, or when the figure does not fit
// into the picture.
std::string SceneSvg(const SurfplotScene& scene, const kov::plot::Image& frame,
                     const kov::plot::Font& font);

// Whether the scene's figure asks for a colour bar that a picture of width x
// height has no room for (figure/figure.h, LayoutFigure): the figure is then
// drawn without it, and the run says so.
bool SceneLeavesOutColorbar(const SurfplotScene& scene, int width, int height);

// Whether the scene's picture carries the run's three captions (a
// function's figure carries its own title instead).
bool SceneHasCaptions(const SurfplotScene& scene);
