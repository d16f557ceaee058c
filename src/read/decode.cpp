// Data codewords to the message: the header (structured append, reader
// programming), FNC1 in first position and the ECI flag, then ASCII, C40,
// Text, EDI, Decimal and Byte modes until the pads or the end of the data
// codewords; with the flag, the ECI escapes last, over the characters of
// every mode.
#include <cstddef>

#include "src/encode/codeword_values.h"
#include "src/read/decode.h"

namespace kvcodeone::reader {

namespace {

enum class Mode { kAscii, kC40, kText, kEdi, kDecimal, kByte };

class Decoder {
public:
    Decoder(const uint8_t* data, int32_t count, DecodedMessage& out)
        : d_(data), n_(count), out_(out) {}

    ReadStatus Run() {
        ReadHeader();
        Mode mode = Mode::kAscii;
        // FNC1 in first position: after the header, or after the ECI flag
        // and its backslash; the flag may also follow it. Between the flag
        // and its backslash it is no message.
        if ((!out_.eci || flagBackslashRead_) && pos_ < n_ && (d_[pos_] == kFnc1 || d_[pos_] == kFnc1Decimal)) {
            out_.gs1 = true;
            if (d_[pos_++] == kFnc1Decimal) {
                mode = Mode::kDecimal;
                decimalAfterFnc1_ = true;
            } else if (!out_.eci) {
                ReadEciFlag();
            }
        }
        while (pos_ < n_) {
            bool ok = true;
            switch (mode) {
                case Mode::kAscii: ok = AsciiStep(mode); break;
                case Mode::kC40:
                case Mode::kText: ok = TripletRun(mode == Mode::kC40); mode = Mode::kAscii; break;
                case Mode::kEdi: ok = EdiRun(); mode = Mode::kAscii; break;
                case Mode::kDecimal: ok = DecimalRun(); mode = Mode::kAscii; break;
                case Mode::kByte: ok = ByteField(); mode = Mode::kAscii; break;
            }
            if (!ok) return ReadStatus::kBadData;
            if (padded_) break;
        }
        // A Byte latch needs at least its length codeword behind it.
        if (mode == Mode::kByte) return ReadStatus::kBadData;
        if (out_.eci && !ResolveEscapes()) return ReadStatus::kBadData;
        return out_.gs1 && !WellFormedGs1() ? ReadStatus::kBadData : ReadStatus::kOk;
    }

private:
    // 233 alone; X, 233 with X up to 229 (15 (position - 1) + total - 1);
    // P, T, 233 with both up to 128. Then an optional 234.
    void ReadHeader() {
        if (n_ >= 1 && d_[0] == kAppendMarker) {
            out_.append = true;
            pos_ = 1;
        } else if (n_ >= 2 && d_[1] == kAppendMarker && d_[0] <= 229) {
            out_.append = true;
            out_.appendPosition = d_[0] / 15 + 1;
            out_.appendTotal = d_[0] % 15 + 1;
            pos_ = 2;
        } else if (n_ >= 3 && d_[2] == kAppendMarker && d_[0] <= 128 && d_[1] <= 128) {
            out_.append = true;
            out_.appendPosition = d_[0];
            out_.appendTotal = d_[1];
            pos_ = 3;
        }
        if (pos_ < n_ && d_[pos_] == kProgramMarker) {
            out_.program = true;
            ++pos_;
        }
        if (!ReadEciFlag()) return;
        // Some writers put the flag's backslash, then the reader
        // programming codeword or FNC1.
        if (pos_ + 1 < n_ && d_[pos_] == kEscape + 1) {
            if (!out_.program && d_[pos_ + 1] == kProgramMarker) {
                out_.program = true;
                Emit(kEscape);
                pos_ += 2;
            } else if (d_[pos_ + 1] == kFnc1 || d_[pos_ + 1] == kFnc1Decimal) {
                Emit(kEscape);
                ++pos_;
                flagBackslashRead_ = true;
            }
        }
    }

    // The ECI flag: 129 first and data after it (elsewhere 129 is the pad).
    bool ReadEciFlag() {
        if (pos_ + 1 >= n_ || d_[pos_] != kPad || d_[pos_ + 1] == kPad) return false;
        out_.eci = true;
        ++pos_;
        return true;
    }

    // An element string as writers make it: not empty, and no separator
    // first, last or next to another.
    bool WellFormedGs1() const {
        const std::vector<uint8_t>& b = out_.bytes;
        if (b.empty() || b.front() == kGroupSeparator || b.back() == kGroupSeparator) return false;
        for (std::size_t i = 1; i < b.size(); ++i)
            if (b[i] == kGroupSeparator && b[i - 1] == kGroupSeparator) return false;
        return true;
    }

    // The flag's backslash dropped, \\ to \, and a segment begun at each
    // \dddddd; anything else after a backslash is no message.
    bool ResolveEscapes() {
        const std::vector<uint8_t> text = std::move(out_.bytes);
        out_.bytes.clear();
        if (text.empty() || text[0] != kEscape) return false;
        auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
        for (std::size_t i = 1; i < text.size();) {
            if (text[i] != kEscape) {
                out_.bytes.push_back(text[i++]);
            } else if (i + 1 < text.size() && text[i + 1] == kEscape) {
                out_.bytes.push_back(kEscape);
                i += 2;
            } else {
                int32_t eci = 0;
                for (std::size_t k = i + 1; k <= i + 6; ++k) {
                    if (!digit(k)) return false;
                    eci = eci * 10 + (text[k] - '0');
                }
                if (out_.eciSegments.empty() && !out_.bytes.empty()) out_.eciSegments.push_back({-1, 0});
                out_.eciSegments.push_back({eci, out_.bytes.size()});
                i += 7;
            }
        }
        if (out_.eciSegments.empty()) out_.eciSegments.push_back({-1, 0});
        return true;
    }

    void Emit(int32_t byte) { out_.bytes.push_back(static_cast<uint8_t>(byte)); }

    // One ASCII codeword, or the latch into another mode.
    bool AsciiStep(Mode& mode) {
        const int32_t c = d_[pos_];
        if (c >= kDecimalStart) {
            mode = Mode::kDecimal;  // the codeword is Decimal's first
            return true;
        }
        ++pos_;
        if (c >= 1 && c <= 128) {
            Emit(c - 1);
        } else if (c == kPad) {
            // Pads fill the rest of the data codewords.
            if (!PadsFrom(pos_)) return false;
            padded_ = true;
        } else if (c >= 130 && c <= 229) {
            Emit('0' + (c - 130) / 10);
            Emit('0' + (c - 130) % 10);
        } else if (c == kLatchC40) {
            mode = Mode::kC40;
        } else if (c == kLatchText) {
            mode = Mode::kText;
        } else if (c == kLatchEdi) {
            mode = Mode::kEdi;
        } else if (c == kLatchByte) {
            mode = Mode::kByte;
        } else if (c == kUpperShift) {
            if (pos_ >= n_ || d_[pos_] < 1 || d_[pos_] > 128) return false;
            Emit(d_[pos_++] + 127);
        } else if (out_.gs1 && (c == kFnc1 || c == kFnc1Decimal)) {
            Emit(kGroupSeparator);  // a separator
            if (c == kFnc1Decimal) {
                mode = Mode::kDecimal;
                decimalAfterFnc1_ = true;
            }
        } else {
            return false;  // 0, 233, 234, 237 mean nothing here, nor 232 and 236 outside GS1
        }
        return true;
    }

    // C40 or Text from the codeword after the latch up to the unlatch, the
    // end of the data, or a last single codeword (which is ASCII). A shift
    // or Upper Shift still open there belongs to a character that is
    // written again in ASCII, and is dropped.
    bool TripletRun(bool c40) {
        int32_t shift = 0;  // 0 basic set, 1 to 3 the sets selected by the shift values 0 to 2
        bool upper = false;
        auto emit = [&](int32_t byte) {
            Emit(upper ? byte + 128 : byte);
            upper = false;
        };
        auto value = [&](int32_t v) {
            switch (shift) {
                case 0:
                    if (v <= 2) shift = v + 1;
                    else if (v == 3) emit(' ');
                    else if (v <= 13) emit('0' + v - 4);
                    else emit((c40 ? 'A' : 'a') + v - 14);
                    return true;
                case 1:
                    shift = 0;
                    if (v > 31) return false;
                    emit(v);
                    return true;
                case 2:
                    shift = 0;
                    if (v <= 14) emit(33 + v);
                    else if (v <= 21) emit(43 + v);
                    else if (v <= 26) emit(69 + v);
                    else if (v == 30 && !upper) upper = true;
                    else if (v == 27 && out_.gs1 && !upper) Emit(kGroupSeparator);  // FNC1: a separator
                    else return false;
                    return true;
                default:
                    shift = 0;
                    if (v > 31) return false;
                    if (c40 || v == 0 || v >= 27) emit(96 + v);
                    else emit(64 + v);
                    return true;
            }
        };
        return ValuePairs(value);
    }

    // EDI: three values per pair, no shifts.
    bool EdiRun() {
        return ValuePairs([&](int32_t v) {
            if (v == 0) Emit('\r');
            else if (v == 1) Emit('*');
            else if (v == 2) Emit('>');
            else if (v == 3) Emit(' ');
            else if (v <= 13) Emit('0' + v - 4);
            else Emit('A' + v - 14);
            return true;
        });
    }

    // An ASCII digit or digit pair.
    static bool IsAsciiDigits(int32_t c) { return (c >= '0' + 1 && c <= '9' + 1) || (c >= 130 && c <= 229); }

    // Whether every data codeword from at on is a pad.
    bool PadsFrom(int32_t at) const {
        for (int32_t i = at; i < n_; ++i)
            if (d_[i] != kPad) return false;
        return true;
    }

    // Pairs of three values each, handed to value in order, up to the
    // unlatch, the end of the data, a last single codeword (ASCII), or pads
    // to the end: some writers pad straight after the last pair.
    template <typename Value>
    bool ValuePairs(Value&& value) {
        while (pos_ < n_) {
            if (d_[pos_] == kUnlatch) {
                ++pos_;
                return true;
            }
            if (pos_ == n_ - 1) return true;
            if (PadsFrom(pos_)) {
                pos_ = n_;
                padded_ = true;
                return true;
            }
            // The same writers put a last single character in ASCII and
            // the unlatch after it, then pads.
            if (d_[pos_] >= 1 && d_[pos_] <= 128 && d_[pos_ + 1] == kUnlatch && pos_ + 2 < n_ &&
                PadsFrom(pos_ + 2)) {
                Emit(d_[pos_] - 1);
                pos_ = n_;
                padded_ = true;
                return true;
            }
            int32_t values[3];
            if (!Triple(values)) return false;
            for (int32_t v : values)
                if (!value(v)) return false;
        }
        return true;
    }

    // Two codewords, high byte first, holding 1600 p + 40 q + r + 1.
    bool Triple(int32_t (&values)[3]) {
        const int32_t packed = d_[pos_] * 256 + d_[pos_ + 1];
        pos_ += 2;
        if (packed < 1 || packed > 64000) return false;
        values[0] = (packed - 1) / 1600;
        values[1] = (packed - 1) / 40 % 40;
        values[2] = (packed - 1) % 40;
        return true;
    }

    // The Decimal bit stream: 1111, 10-bit groups of three digits, then the
    // end: 111111 (left out when Decimal ends with one codeword of room),
    // completed to a whole codeword by 01, a 4-bit field, or both. A symbol
    // encoded for the automatic choice always has the 111111, even where it
    // ends in the last data codeword of the version then chosen.
    bool DecimalRun() {
        const int64_t end = int64_t{n_} * 8;
        int64_t bit = int64_t{pos_} * 8;
        auto read = [&](int32_t count) {
            int32_t v = 0;
            for (int32_t i = 0; i < count; ++i, ++bit)
                v = (v << 1) | ((d_[bit / 8] >> (7 - bit % 8)) & 1);
            return v;
        };
        auto peek = [&](int32_t count) {
            const int64_t saved = bit;
            const int32_t v = read(count);
            bit = saved;
            return v;
        };
        // Completes the codeword in which pending bits stand.
        auto complete = [&]() {
            const int64_t pending = bit % 8;
            if (pending == 2 || pending == 4) {
                const int32_t field = read(4);
                if (field >= 1 && field <= 10) Emit('0' + field - 1);
                else if (field != 15) return false;
            }
            if (bit % 8 == 6 && read(2) != 1) return false;
            return bit % 8 == 0;
        };

        // Decimal opened by 236 has no 1111.
        const bool prefixed = !decimalAfterFnc1_;
        decimalAfterFnc1_ = false;
        if (prefixed && read(4) != 15) return false;
        for (;;) {
            if (bit == end) break;  // the data ended with the last group
            // No group starts with 111111 (they are at most 1000).
            if (end - bit >= 6 && peek(6) == 63) {
                read(6);
                if (!complete()) return false;
                break;
            }
            if (bit / 8 == n_ - 1) {
                // Room was exactly one codeword when Decimal ended: no
                // 111111; with nothing pending ASCII goes on in that codeword.
                if (bit % 8 != 0 && !complete()) return false;
                break;
            }
            {
                // Some writers complete the codeword and pad, without the
                // 111111, or end at a codeword's start with the last digits
                // in ASCII before the pads: groups read from pads would add
                // digits no one wrote.
                const int64_t saved = bit;
                const std::size_t emitted = out_.bytes.size();
                const int32_t at = static_cast<int32_t>(bit / 8);
                if (bit % 8 == 0 && IsAsciiDigits(d_[at]) && PadsFrom(at + 1)) {
                    pos_ = at;
                    return true;  // ASCII takes the digits and the pads
                }
                if (complete() && PadsFrom(static_cast<int32_t>(bit / 8))) {
                    padded_ = true;
                    bit = end;
                    break;
                }
                bit = saved;
                out_.bytes.resize(emitted);
            }
            const int32_t group = read(10);
            if (group < 1 || group > 1000) return false;
            Emit('0' + (group - 1) / 100);
            Emit('0' + (group - 1) / 10 % 10);
            Emit('0' + (group - 1) % 10);
        }
        pos_ = static_cast<int32_t>(bit / 8);
        return true;
    }

    // A Byte field: its length (one codeword below 250; 250 to 254 and a
    // second; 0 for the rest of the data codewords), then the bytes.
    bool ByteField() {
        const int32_t first = d_[pos_++];
        int32_t length = first;
        if (first == 0) {
            length = n_ - pos_;
        } else if (first >= 250) {
            if (first == 255 || pos_ >= n_) return false;
            length = (first - 249) * 250 + d_[pos_++];
        }
        if (length > n_ - pos_) return false;
        for (int32_t i = 0; i < length; ++i) Emit(d_[pos_++]);
        return true;
    }

    const uint8_t* d_;
    int32_t n_;
    DecodedMessage& out_;
    int32_t pos_ = 0;
    bool padded_ = false;
    bool flagBackslashRead_ = false;  // the flag's backslash stood before FNC1
    bool decimalAfterFnc1_ = false;  // the Decimal run ahead was opened by 236
};

}  // namespace

ReadStatus DecodeCodewords(const uint8_t* data, int32_t count, DecodedMessage& message) {
    message = DecodedMessage{};
    if (count < 0 || (count > 0 && data == nullptr)) return ReadStatus::kBadData;
    return Decoder(data, count, message).Run();
}

}  // namespace kvcodeone::reader
