// The one translation unit that compiles the stb single-file libraries the renderer uses (Debian's libstb-dev
// headers; its prebuilt libstb.so is not linked, so the two never clash).
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
