// The basic asset kinds, loaded through the store from files written here.
#include <array>
#include <gtest/gtest.h>

#include <optional>

#include "StoreFixture.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/ImageHeader.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"

using namespace engine;
using namespace assets_test;
using namespace std::literals;

namespace {

// Copies the first `size` bytes, to make files that break off early. `size` must not exceed the
// length of `bytes`, since nothing is clamped and the copy would run past the end.
Bytes Prefix(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)); }

// Adds nothing to StoreFixture but a suite name. The tests write files with Put, whose result is
// compared with the file an asset or an error reports, and load them through Store().
class AssetKinds : public StoreFixture {};

// The three bytes EF BB BF at the front are the UTF-8 mark. text() is checked without them and
// bytes() with them, so bytes() stays three longer. The Chinese path also checks that folder and
// file names pass through as UTF-8, with name() being the part after the last slash.
TEST_F(AssetKinds, TextDropsTheByteOrderMarkButKeepsTheBytes) {
    const Bytes bytes = FromText("\xEF\xBB\xBF你好，世界");
    Put("对话/问候.txt", bytes);

    const auto text = Store().Load<TextAsset>("对话/问候");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "你好，世界");
    EXPECT_EQ(text->bytes(), bytes);
    EXPECT_EQ(text->path(), "对话/问候");
    EXPECT_EQ(text->name(), "问候");
}

// Both files answer to the resource path "Data/config", because a path carries no ending. The
// kind's own order of endings decides, and .xml comes before .json in it, although the .json file
// is written first here.
TEST_F(AssetKinds, TextTakesTheFirstEndingOfItsKind) {
    Put("Data/config.json", FromText("{}"));
    Put("Data/config.xml", FromText("<config/>"));

    const auto text = Store().Load<TextAsset>("Data/config");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "<config/>");
}

// Each case goes through the store, so the format has to be picked and the size read from the file
// itself. The three sizes are unequal in width and height, which shows up a swap of the two.
TEST_F(AssetKinds, TextureReadsThePixelSizeOfEachFormat) {
    struct Case {
        const char* file;
        Bytes bytes;
        Texture::FileType type;
        int width;
        int height;
    };
    const Case cases[] = {
        {"Png.png", Png(3, 5), Texture::FileType::Png, 3, 5},
        {"Jpg.jpg", Jpeg(640, 480), Texture::FileType::Jpg, 640, 480},
        {"Svg.svg", Svg(R"(width="120" height="48")"), Texture::FileType::Svg, 120, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = Put(std::string("Images/") + c.file, c.bytes);
        // The resource path is the file name without its ending. Taking three characters works
        // because each name here has a stem of three letters, as "Png.png" gives "Images/Png"; a
        // longer stem would need another way of cutting.
        const std::string path = "Images/" + std::string(c.file).substr(0, 3);

        const auto texture = Store().Load<Texture>(path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->fileType(), c.type);
        EXPECT_EQ(texture->width(), c.width);
        EXPECT_EQ(texture->height(), c.height);
        EXPECT_EQ(texture->bytes(), c.bytes);
        EXPECT_EQ(texture->file(), file);
    }
}

// Absolute units count 96 pixels to the inch, so 72pt and 2.54cm both come to 96. A percentage
// gives no size, and the viewBox is used instead. With one side missing, the viewBox's proportions
// supply it: width 80 over a 40 by 30 box gives 80 * 30 / 40 = 60, and height 15 gives 15 * 40 /
// 30 = 20. The box's origin has no effect, commas or spaces may part its numbers, 0.2 becomes 1
// rather than 0, and 8192 is still accepted.
TEST(SvgSize, ComesFromTheRootsWidthAndHeightElseItsViewBox) {
    struct Case {
        const char* attributes;
        int width;
        int height;
    };
    const Case cases[] = {
        {R"(width="10" height="20.4")", 10, 20},
        {R"(width="1in" height="72pt")", 96, 96},
        {R"(width="30px" height="2.54cm" viewBox="0 0 1 1")", 30, 96},
        {R"(viewBox="0 0 300 150")", 300, 150},
        {R"(viewBox="-5,-5 64,32")", 64, 32},
        {R"(width="100%" height="100%" viewBox="0 0 40 30")", 40, 30},
        {R"(width="80" viewBox="0 0 40 30")", 80, 60},
        {R"(height="15" viewBox="0 0 40 30")", 20, 15},
        {R"(width="0.2" height="0.2")", 1, 1},
        {R"(width="8192" height="8192")", 8192, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const ImageHeader size = ImageHeader::ReadSvg(Svg(c.attributes));
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

// A picture says where its subject lies with an SVG view named "subject", in the drawing's
// coordinates; the texture holds it in the picture's pixels.
TEST_F(AssetKinds, AnSvgPicturesSubjectIsReadInItsPixels) {
    // The expected region is the view's box less the drawing's origin, times pixels per drawing
    // unit. In the second case the scale is 200 / 400 = 0.5, so x is (0 + 100) * 0.5 = 50, y is
    // (30 + 20) * 0.5 = 25 and the 100 by 100 box becomes 50 by 50. Without a viewBox on the root
    // the numbers stay as they are, and a view with another id counts as no subject.
    struct Case {
        const char* svg;
        std::optional<std::array<float, 4>> subject;
    };
    const Case cases[] = {
        {R"(<svg width="200" height="100" viewBox="0 0 400 200"><view id="subject" viewBox="300 0 100 200"/></svg>)",
         std::array{150.0f, 0.0f, 50.0f, 100.0f}},
        {R"(<svg width="200" height="100" viewBox="-100 -20 400 200"><g/><view id="subject" viewBox="0,30 100,100"/></svg>)",
         std::array{50.0f, 25.0f, 50.0f, 50.0f}},
        {R"(<svg width="64" height="32"><view id="subject" viewBox="8 4 16 8"/></svg>)", std::array{8.0f, 4.0f, 16.0f, 8.0f}},
        {R"(<svg width="64" height="32"><view id="other" viewBox="8 4 16 8"/></svg>)", std::nullopt},
        {R"(<svg width="64" height="32"/>)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        const auto texture = Texture::FromFile("picture.svg", FromText(c.svg));
        // Must come before the value is read: it stops the test when just one side has a subject,
        // so the dereferences below find a value on both.
        ASSERT_EQ(texture->subject().has_value(), c.subject.has_value());
        if (!c.subject) continue;
        const ImageHeader::Region& r = *texture->subject();
        // Exact comparison of floats is fine here, because the scales are 0.5 and 1 and each
        // result is a number a float holds exactly.
        EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}), *c.subject);
    }
}

TEST_F(AssetKinds, SpriteCoversItsWholeTextureAndSharesItWithTheStore) {
    Put("UI/Button.png", Png(64, 32));

    const auto sprite = Store().Load<Sprite>("UI/Button");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->path(), "UI/Button");
    // Compares pointers, not contents: the sprite has to hold the very texture the store hands out
    // for the same path, so the picture is not kept twice.
    EXPECT_EQ(sprite->texture(), Store().Load<Texture>("UI/Button"));
    EXPECT_EQ(sprite->rect().x, 0.0f);
    EXPECT_EQ(sprite->rect().y, 0.0f);
    EXPECT_EQ(sprite->rect().width, 64.0f);
    EXPECT_EQ(sprite->rect().height, 32.0f);
    EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
}

// Length is samples over frequency, as 11025 / 22050 = 0.5 s, where a sample counts once for all
// channels. The size of the PCM data does count channels: 11025 * 2 channels * 2 bytes = 44100,
// and 100 * 8 * 4 = 3200 for the surround clip. Ogg data is compressed, so that clip has no PCM
// region.
TEST_F(AssetKinds, AudioClipReadsRateChannelsAndLengthOfWavAndOgg) {
    struct Case {
        const char* file;
        Bytes bytes;
        AudioClip::FileType type;
        int frequency;
        int channels;
        int samples;
        float length;
        std::optional<engine::AudioHeader::Pcm> pcm;  // past the header, fmt, an odd LIST and data's head: 56
    };
    using Pcm = engine::AudioHeader::Pcm;
    const Case cases[] = {
        {"Music/敲键盘.wav", Wav(22050, 2, 16, 11025), AudioClip::FileType::Wav, 22050, 2, 11025, 0.5f, Pcm{56, 44100, 16}},
        {"Music/mono8.wav", Wav(8000, 1, 8, 4000), AudioClip::FileType::Wav, 8000, 1, 4000, 0.5f, Pcm{56, 4000, 8}},
        {"Music/雨声.ogg", OggVorbis(44100, 2, 88200), AudioClip::FileType::Ogg, 44100, 2, 88200, 2.0f, std::nullopt},
        // The edges of what the mixer plays.
        {"Music/surround.wav", Wav(384000, 8, 32, 100), AudioClip::FileType::Wav, 384000, 8, 100, 100 / 384000.0f,
         Pcm{56, 3200, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = Put(c.file, c.bytes);
        std::string path = c.file;
        // Cuts from the last dot on, so "Music/mono8.wav" is loaded as "Music/mono8".
        path.resize(path.rfind('.'));

        const auto clip = Store().Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->fileType(), c.type);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->samples(), c.samples);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
        // Stops the test if only one side has PCM data, since the block below reads through both
        // optionals.
        ASSERT_EQ(clip->pcm().has_value(), c.pcm.has_value());
        if (c.pcm) {
            EXPECT_EQ(clip->pcm()->offset, c.pcm->offset);
            EXPECT_EQ(clip->pcm()->size, c.pcm->size);
            EXPECT_EQ(clip->pcm()->bitsPerSample, c.pcm->bitsPerSample);
        }
        EXPECT_EQ(clip->bytes(), c.bytes);
        EXPECT_EQ(clip->file(), file);
    }
}

// Every header fault names the file and what is wrong, and leaves nothing in the cache.
TEST_F(AssetKinds, CorruptFilesRaiseAResourceErrorNamingFileAndFault) {
    Bytes pngWithoutIhdr = Png(4, 4);
    // A PNG has 8 bytes of signature and then a 4-byte chunk length, so the first chunk's type
    // stands at byte 12. Only the type changes; the signature stays good and the file still passes
    // as a PNG up to that point.
    std::copy_n("IDAT", 4, pngWithoutIhdr.begin() + 12);
    Bytes jpegWithoutFrame = Jpeg(4, 4);
    // Keeps the first 20 bytes and closes them with FF D9, the end-of-image marker. The reader
    // thus reaches a proper end without having met a frame header, which is a different fault from
    // a file that is cut off.
    jpegWithoutFrame.resize(20);
    jpegWithoutFrame.insert(jpegWithoutFrame.end(), {0xff, 0xd9});
    Bytes wavWithoutData = Wav(8000, 1, 8, 0);
    // With no samples the file ends in the data chunk's head, a 4-byte tag and a 4-byte size.
    // Dropping 8 bytes removes the chunk altogether.
    wavWithoutData.resize(wavWithoutData.size() - 8);
    Bytes oggOfAnotherCodec = OggVorbis(8000, 1, 10);
    // An Ogg page with one segment has a 28-byte head, and the packet's type byte follows it, so
    // the word "vorbis" starts at byte 29. The replacement has the same six letters' length and
    // leaves the page's structure whole.
    std::copy_n("opus!!", 6, oggOfAnotherCodec.begin() + 29);
    Bytes oggCutShort = OggVorbis(8000, 1, 10);
    oggCutShort.resize(oggCutShort.size() - 5);
    Bytes wavWithoutBits = Wav(8000, 1, 8, 1);
    wavWithoutBits[34] = 0;  // bits per sample, with the block size left as it was
    // A WAV of 64 bytes of samples whose format chunk says what is given.
    const auto wavSaying = [](std::uint32_t encoding, std::uint32_t channels, std::uint32_t rate, std::uint32_t align,
                              std::uint32_t bits) {
        Bytes b = Wav(8000, 1, 16, 32);
        const auto put = [&b](std::size_t at, std::uint32_t value, int width) {
            // WAV numbers are little-endian, so the lowest byte goes first: 0x55 in two bytes is
            // written 55 00. Bits beyond `width` bytes are dropped.
            for (int i = 0; i < width; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        };
        put(20, encoding, 2);
        put(22, channels, 2);
        put(24, rate, 4);
        put(32, align, 2);
        put(34, bits, 2);
        return b;
    };
    // Whole circles are added until the text is longer than the limit, so the picture stays well
    // formed with a good 64 by 64 size, and its length is the only thing to refuse.
    std::string manyShapes = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>";
    while (manyShapes.size() <= ImageHeader::kMaxSvgBytes) manyShapes += "<circle cx='3' cy='3' r='2'/>";
    manyShapes += "</svg>";

    struct Case {
        const char* file;
        Bytes bytes;
        const AssetKind& kind;
        const char* fault;
    };
    // The wavSaying cases keep the other fields in step so that the fault looked for is the one
    // reported: 255 channels of 8 bits get a block of 255 bytes, and 64-bit mono gets 8. The
    // misaligned case breaks just that, with 2 where 2 * 16 / 8 = 4 is due. The tall PNG is one
    // pixel past the limit of 8192. Bad/header.wav needs the `sv` suffix, because without it the
    // text would end at its first zero byte.
    const Case cases[] = {
        {"Bad/text.png", FromText("hello"), Texture::Kind(), "not a PNG image"},
        {"Bad/short.png", Prefix(Png(4, 4), 20), Texture::Kind(), "truncated PNG header"},
        {"Bad/noihdr.png", pngWithoutIhdr, Texture::Kind(), "does not start with an IHDR chunk"},
        {"Bad/empty.png", Png(0, 4), Texture::Kind(), "zero width or height"},
        {"Bad/huge.png", Png(20000, 20000), Texture::Kind(),
         "PNG image is 20000 x 20000 pixels, larger than the 8192 x 8192 the engine draws"},
        {"Bad/tall.png", Png(1, 8193), Texture::Kind(), "PNG image is 1 x 8193 pixels"},
        {"Bad/wide.jpg", Jpeg(9000, 10), Texture::Kind(), "JPEG image is 9000 x 10 pixels"},
        {"Bad/vast.svg", Svg(R"(width="1e9" height="10")"), Texture::Kind(), "SVG image is 1000000000 x 10 pixels"},
        {"Bad/busy.svg", FromText(manyShapes), Texture::Kind(), "bytes, more than the 1048576 the engine reads"},
        {"Bad/flat.svg", Svg(R"(viewBox="0 0 0 0")"), Texture::Kind(), "no usable width and height nor a viewBox"},
        {"Bad/nan.svg", Svg(R"(width="nan" height="NaN")"), Texture::Kind(), "no usable width and height"},
        {"Bad/negative.svg", Svg(R"(width="-4" height="10")"), Texture::Kind(), "zero width or height"},
        {"Bad/nothing.svg", Bytes{}, Texture::Kind(), "not an SVG image"},
        {"Bad/sprite.png", FromText("GIF89a"), Sprite::Kind(), "not a PNG image"},
        {"Bad/words.jpg", FromText("hello"), Texture::Kind(), "not a JPEG image"},
        {"Bad/noframe.jpg", jpegWithoutFrame, Texture::Kind(), "JPEG image has no frame header"},
        {"Bad/cut.jpg", Prefix(Jpeg(4, 4), 25), Texture::Kind(), "truncated JPEG header"},
        {"Bad/broken.svg", FromText("<svg width='3'"), Texture::Kind(), "not an SVG image"},
        {"Bad/html.svg", FromText("<html/>"), Texture::Kind(), "the root element is <html>"},
        {"Bad/nosize.svg", Svg(""), Texture::Kind(), "no usable width and height nor a viewBox"},
        {"Bad/subject.svg", FromText(R"(<svg width="8" height="8"><view id="subject" viewBox="0 0 0 4"/></svg>)"), Texture::Kind(),
         "SVG image's <view id=\"subject\"> has no usable viewBox"},
        {"Bad/speech.wav", FromText("hello there, world"), AudioClip::Kind(), "not a WAV file"},
        {"Bad/header.wav", FromText("RIFF\x04\0\0\0WAVEfmt \x10\0\0\0\1\0"sv), AudioClip::Kind(), "truncated WAV header"},
        {"Bad/nodata.wav", wavWithoutData, AudioClip::Kind(), "WAV file has no data chunk"},
        {"Bad/silent.wav", Wav(8000, 0, 8, 1), AudioClip::Kind(), "WAV header has zero channels"},
        {"Bad/bitless.wav", wavWithoutBits, AudioClip::Kind(), "WAV header has zero bits per sample"},
        // Header values past what the mixer plays are refused with the header, not left to fail unheard.
        {"Bad/fast.wav", wavSaying(1, 1, 4294967295u, 2, 16), AudioClip::Kind(),
         "WAV sample rate 4294967295 Hz is out of range; at most 384000 Hz can be played"},
        {"Bad/crowd.wav", wavSaying(1, 255, 8000, 255, 8), AudioClip::Kind(),
         "WAV header has 255 channels; at most 8 can be played"},
        {"Bad/seven.wav", wavSaying(1, 1, 8000, 1, 7), AudioClip::Kind(), "WAV header has 7-bit PCM samples"},
        {"Bad/double.wav", wavSaying(3, 1, 8000, 8, 64), AudioClip::Kind(), "WAV header has 64-bit float samples"},
        {"Bad/mp3.wav", wavSaying(0x55, 1, 8000, 1, 0), AudioClip::Kind(), "WAV header names the encoding 85"},
        {"Bad/misaligned.wav", wavSaying(1, 2, 8000, 2, 16), AudioClip::Kind(),
         "block size of 2 bytes, not the 4 of 2 channels of 16-bit samples"},
        {"Bad/choir.ogg", OggVorbis(8000, 9, 10), AudioClip::Kind(), "Vorbis identification header has 9 channels"},
        {"Bad/letter.ogg", FromText("hello"), AudioClip::Kind(), "not an Ogg file"},
        {"Bad/opus.ogg", oggOfAnotherCodec, AudioClip::Kind(), "Ogg stream is not Vorbis"},
        {"Bad/clipped.ogg", oggCutShort, AudioClip::Kind(), "truncated Ogg page"},
        {"Bad/norate.ogg", OggVorbis(0, 2, 10), AudioClip::Kind(), "zero sample rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = Put(c.file, c.bytes);
        std::string path = c.file;
        path.resize(path.rfind('.'));
        try {
            // Takes the kind as a value rather than a template argument, which lets one loop cover
            // textures, sprites and clips.
            Store().Load(c.kind, path);
            // Records the failure without leaving the loop, so the cache check and the remaining
            // cases still run. An exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "no ResourceError";
        } catch (const ResourceError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            // Looks for a part of the message, so `fault` may leave out the wording around it.
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        // Holds after each case, since no load here succeeds. For the sprite it also means that no
        // texture stays behind from the failed attempt.
        EXPECT_EQ(Store().CachedCount(), 0u);
    }
}

}  // namespace
