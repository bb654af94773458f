#include "engine/image/JpegScaled.h"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include "engine/sdl/SdlError.h"

#if VESK_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

namespace engine {

#if VESK_HAVE_LIBJPEG && defined(JCS_EXTENSIONS)
namespace {

// libjpeg reports a fault by calling error_exit and expects no return: it jumps back to the
// setjmp in Decode, past frames that hold only plain data.
struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fault(j_common_ptr info) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Warnings (a corrupt marker it could read past) change nothing it draws, and go nowhere.
void Quiet(j_common_ptr) {}

// The rows of `out`, filled from the decompressor started on `info`.
void ReadScanlines(jpeg_decompress_struct& info, SDL_Surface* out) {
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(info.output_scanline) * out->pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
}

}  // namespace

bool JpegScaled::Available() { return true; }

SharedSurface JpegScaled::Decode(const std::vector<unsigned char>& bytes, int width, int height, const std::string& name) {
    jpeg_decompress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &Fault;
    errors.manager.output_message = &Quiet;
    // Only plain data changes between here and a fault's jump back: the pixels are owned by a
    // handle once they are whole.
    SDL_Surface* volatile into = nullptr;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        if (into) SDL_FreeSurface(into);
        throw std::runtime_error("cannot decode the image " + name + ": " + errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Four inks come out of libjpeg as they are, never as red, green and blue: such a file is
    // left to the whole decoder, which turns them into colours.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.scale_num = 1;
    info.scale_denom = 1;
    for (unsigned denom : {8u, 4u, 2u}) {
        // libjpeg rounds each side up when it scales.
        if ((info.image_width + denom - 1) / denom >= static_cast<unsigned>(width) &&
            (info.image_height + denom - 1) / denom >= static_cast<unsigned>(height)) {
            info.scale_denom = denom;
            break;
        }
    }
    // Blue, green, red, opacity in memory: ARGB8888 on a little-endian machine, as the decoder's
    // other formats come.
    info.out_color_space = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    into = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(info.output_width), static_cast<int>(info.output_height), 32,
                                          SDL_PIXELFORMAT_ARGB8888);
    if (!into) {
        jpeg_destroy_decompress(&info);
        throw SdlError("cannot make room for the image " + name);
    }
    ReadScanlines(info, into);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return SharedSurface(into, SdlDeleter{});
}

#else

bool JpegScaled::Available() { return false; }

SharedSurface JpegScaled::Decode(const std::vector<unsigned char>&, int, int, const std::string&) { return nullptr; }

#endif

}  // namespace engine
