/*
 * Connects the modem's sound-card interface to WAV files. Open builds a TWavStream that brings the
 * input to PskSampleRate, and a TWavWriter for the output. Read fills each block from the stream
 * and pads it with silence, while Write hands transmitted samples to the writer. Pacing measures a
 * steady clock from the first paced block and sleeps until the time that many samples take at the
 * modem's rate. A rewind requested from another thread is taken at the start of the next Read.
 */
#include "station/psk31/wav_sound_card.h"

#include <algorithm>
#include <iostream>
#include <thread>

#include "platform/atomic_file.h"
#include "station/psk31/psk_core.h"
#include "station/psk31/wav_file.h"

namespace korval {

TWavSoundCard::TWavSoundCard(std::string inputPath, std::string outputPath, bool paced)
    : inputPath_(std::move(inputPath)), outputPath_(std::move(outputPath)), paced_(paced)
{
}

TWavSoundCard::~TWavSoundCard() = default;

bool TWavSoundCard::Open(std::string& error)
{
    try {
        input_.reset();
        if (!inputPath_.empty())
            input_ = std::make_unique<TWavStream>(inputPath_, PskSampleRate);
        if (!outputPath_.empty())
            writer_ = std::make_unique<TWavWriter>(outputPath_, PskSampleRate);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // With no input, or an input with no samples, InputDone is true as soon as the card opens.
    done_ = !input_ || input_->AtEnd();
    clockStarted_ = false;
    return true;
}

void TWavSoundCard::Close()
{
    if (writer_) {
        try {
            writer_->Close();
        } catch (const std::exception& e) {
            // Closing has no one to answer to: the window is going away.
            std::cerr << "PSK31 output not saved: " << e.what() << '\n';
        }
        writer_.reset();
    }
}

bool TWavSoundCard::Read(float* x, int n, bool& overrun, std::string&)
{
    overrun = false;
    // exchange reads the request and clears it in one step, so a Rewind called between a test and
    // a clear cannot be lost.
    if (rewind_.exchange(false)) {
        if (input_)
            input_->Rewind();
        done_ = !input_ || input_->AtEnd();
        clockStarted_ = false;
    }
    const std::size_t take = input_ ? input_->Read(x, static_cast<std::size_t>(n)) : 0;
    std::fill(x + take, x + n, 0.0f);
    if (!input_ || input_->AtEnd())
        done_ = true;
    // Unpaced input runs free until it is done; the clock then starts at that block, so only the
    // silence after it keeps real time.
    if (paced_ || done_) {
        if (!clockStarted_) {
            clockStarted_ = true;
            start_ = std::chrono::steady_clock::now();
            pacedSamples_ = 0;
        }
        pacedSamples_ += static_cast<std::uint64_t>(n);
        // Sleeping to an absolute time counted from the start stops lateness from adding up across
        // blocks; at a rate of 8000, 4000 samples so far wait until 500000 µs after the start.
        std::this_thread::sleep_until(start_ + std::chrono::microseconds(pacedSamples_ * 1000000 / PskSampleRate));
    }
    return true;
}

bool TWavSoundCard::Write(const float* x, int n, std::string& error)
{
    if (!writer_)
        return true;
    try {
        writer_->Write(x, n);
    } catch (const std::exception& e) {
        error = e.what();
        // With the writer gone, later Writes return true at once and Close has nothing to save.
        writer_.reset();
        return false;
    }
    return true;
}

} // namespace korval
