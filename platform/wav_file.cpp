/*
 * Reads and writes RIFF/WAVE files with little-endian helpers. ParseWavLayout walks the chunks
 * through a caller-supplied byte reader, checks the format chunk and stops at the first data
 * chunk, giving its offset and its length in whole frames. ParseWav runs it over bytes held in
 * memory and copies the sample bytes out. MakeWav writes a 44-byte header with a 16-byte format
 * chunk, followed by the samples.
 */
#include "platform/wav_file.h"

namespace korval {

namespace {

// The caller must see that b holds at least at + 4 bytes; nothing here checks.
std::uint32_t U32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

void Put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Put16(std::string& s, std::uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

} // namespace

bool ParseWavLayout(std::uint64_t fileSize, const TWavBytesAt& bytesAt, TWavLayout& layout, std::string& error,
                    bool acceptFloat)
{
    layout = {};
    TWavData& wav = layout.format;
    // A file shorter than 12 bytes is never read and fails as not RIFF/WAVE.
    const std::string riff = fileSize >= 12 ? bytesAt(0, 12) : std::string();
    if (riff.size() < 12 || riff.compare(0, 4, "RIFF") != 0 || riff.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::uint64_t at = 12;
    // Each pass reads one 8-byte chunk header: four id bytes, then the body size.
    while (at + 8 <= fileSize) {
        const std::string head = bytesAt(at, 8);
        if (head.size() < 8)
            break;
        const std::string_view id = std::string_view(head).substr(0, 4);
        const std::uint32_t size = U32(head, 4);
        const std::uint64_t body = at + 8;
        // Cannot wrap: the loop condition keeps body at or below fileSize.
        const std::uint64_t present = fileSize - body;
        if (id == "fmt ") {
            // The fields read lie in the first 40 bytes (the sub-format of an extensible one).
            const std::string fmt = size >= 16 && size <= present ? bytesAt(body, size < 40 ? size : 40) : std::string();
            if (fmt.size() < 16 || fmt.size() < (size < 40 ? size : 40)) {
                error = "damaged format chunk";
                return false;
            }
            std::uint16_t format = U16(fmt, 0);
            // An extensible chunk shorter than 40 bytes keeps format 0xFFFE and is refused just
            // below.
            if (format == FormatExtensible && size >= 40)
                format = U16(fmt, 24); // the sub-format's first two bytes
            wav.channels = U16(fmt, 2);
            wav.sampleRate = static_cast<int>(U32(fmt, 4));
            wav.bitsPerSample = U16(fmt, 14);
            wav.floatSamples = acceptFloat && format == FormatFloat;
            if (format != FormatPcm && !wav.floatSamples) {
                error = "not PCM sound (format " + std::to_string(format) + ")";
                return false;
            }
            const int bits = wav.bitsPerSample;
            const bool bitsOk = wav.floatSamples ? (bits == 32 || bits == 64)
                                                 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            // Accepted ranges: 1 to 8 channels and 1000 to 384000 Hz.
            if (wav.channels < 1 || wav.channels > 8 || wav.sampleRate < 1000 || wav.sampleRate > 384000 || !bitsOk) {
                error = "unsupported sound format";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            // The format must come first, since the frame size below depends on it.
            if (!haveFormat) {
                error = "sound data before its format";
                return false;
            }
            std::uint64_t take = size < present ? size : present;
            // Trims a partial frame: with 16-bit stereo (4-byte frames) and 1003 bytes present,
            // 1000 are taken.
            take -= take % static_cast<std::uint64_t>(wav.FrameBytes());
            layout.dataOffset = body;
            layout.dataBytes = take;
            return true;
        }
        // A chunk that runs past the end stops the walk, reported below as missing format or data.
        if (size > present)
            break;
        // A body of 15 bytes starting at 20 puts the next header at 36.
        at = body + size + (size & 1); // chunks are padded to an even length
    }
    error = haveFormat ? "no sound data" : "no sound format";
    return false;
}

bool ParseWav(std::string_view bytes, TWavData& wav, std::string& error, bool acceptFloat)
{
    wav = {};
    TWavLayout layout;
    const auto bytesAt = [bytes](std::uint64_t at, std::size_t n) {
        // Past the end gives an empty string; substr also shortens n at the end, as TWavBytesAt
        // allows.
        return at >= bytes.size() ? std::string() : std::string(bytes.substr(static_cast<std::size_t>(at), n));
    };
    if (!ParseWavLayout(bytes.size(), bytesAt, layout, error, acceptFloat))
        return false;
    wav = std::move(layout.format);
    wav.samples.assign(bytes.substr(static_cast<std::size_t>(layout.dataOffset), static_cast<std::size_t>(layout.dataBytes)));
    return true;
}

std::string MakeWav(const TWavData& wav)
{
    std::string s = "RIFF";
    // 36 counts the bytes from "WAVE" up to the sample data; sizes are truncated to 32 bits.
    Put32(s, static_cast<std::uint32_t>(36 + wav.samples.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, wav.floatSamples ? FormatFloat : FormatPcm);
    Put16(s, static_cast<std::uint16_t>(wav.channels));
    Put32(s, static_cast<std::uint32_t>(wav.sampleRate));
    // Bytes per second: 8000 Hz, 16-bit mono gives 16000.
    Put32(s, static_cast<std::uint32_t>(wav.sampleRate * wav.FrameBytes()));
    Put16(s, static_cast<std::uint16_t>(wav.FrameBytes()));
    Put16(s, static_cast<std::uint16_t>(wav.bitsPerSample));
    s += "data";
    Put32(s, static_cast<std::uint32_t>(wav.samples.size()));
    s += wav.samples;
    return s;
}

} // namespace korval
