// Build tool: renders SVG pictures to PNG with librsvg, many files in one process, so that the
// hundreds of pictures of the resource tree cost one process start per folder instead of one per file.
//
//   mirel_svgrender SOURCE_DIR OUTPUT_DIR [--scale N]... FILE.svg...
//
// FILE.svg is relative to SOURCE_DIR; the result is OUTPUT_DIR/FILE.png at scale 1 and
// OUTPUT_DIR/FILE@Nx.png at every further scale N (the name Qt looks for on high-density screens).
// Without --scale the pictures are made at 1x and 2x. Exits non-zero on the first failure.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool MakeParents(const std::string& file)
{
    for (size_t pos = file.find('/', 1); pos != std::string::npos; pos = file.find('/', pos + 1)) {
        const std::string dir = file.substr(0, pos);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool Render(const std::string& in, const std::string& out, int scale)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(in.c_str(), &error);
    if (!handle) {
        std::fprintf(stderr, "svgrender: %s: %s\n", in.c_str(), error ? error->message : "cannot read");
        if (error)
            g_error_free(error);
        return false;
    }
    gdouble width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width <= 0 || height <= 0) {
        std::fprintf(stderr, "svgrender: %s: the picture needs a width and a height in pixels\n", in.c_str());
        g_object_unref(handle);
        return false;
    }
    const int w = static_cast<int>(std::lround(width * scale));
    const int h = static_cast<int>(std::lround(height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (!ok) {
        std::fprintf(stderr, "svgrender: %s: %s\n", in.c_str(), error ? error->message : "cannot render");
        if (error)
            g_error_free(error);
    }
    cairo_destroy(cr);
    if (ok &&
        (!MakeParents(out) || cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS)) {
        std::fprintf(stderr, "svgrender: cannot write %s\n", out.c_str());
        ok = false;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_DIR [--scale N]... FILE.svg...\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1];
    const std::string output = argv[2];
    std::vector<int> scales;
    std::vector<std::string> files;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            const int scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 8) {
                std::fprintf(stderr, "svgrender: bad scale %s\n", argv[i]);
                return 2;
            }
            scales.push_back(scale);
        } else {
            files.push_back(arg);
        }
    }
    if (scales.empty())
        scales = {1, 2};
    for (const std::string& file : files) {
        if (file.size() < 5 || file.compare(file.size() - 4, 4, ".svg") != 0) {
            std::fprintf(stderr, "svgrender: %s is not an .svg file\n", file.c_str());
            return 2;
        }
        const std::string stem = file.substr(0, file.size() - 4);
        for (int scale : scales) {
            const std::string out = output + "/" + stem +
                                    (scale == 1 ? std::string() : "@" + std::to_string(scale) + "x") + ".png";
            if (!Render(source + "/" + file, out, scale))
                return 1;
        }
    }
    return 0;
}
