#pragma once

#include <cstdint>
#include <string>

namespace mopkit {

// Drives are named by a text whose first character is the letter, in either
// case. Where a drive argument is in and out, an empty one becomes the current
// drive ("C:") and is written back.

// Makes the drive current if it exists; ok is 1 when the current drive is
// then the argument's letter. An empty text gives 0 without a DOS call.
void SetDrive(const std::string& drive, int16_t& ok);

// 1 if the drive exists; the current drive is the same afterwards.
void DriveExists(const std::string& drive, int16_t& exists);

// Appends the letters of the drives that exist, A to Z, to the list.
void DriveList(std::string& list);

// The media table's description and code (0-6) for the drive's media byte;
// both are left as they were for a byte not in the table or a drive DOS rejects.
void DriveType(std::string& drive, std::string& description, int16_t& code);

// The four 16-bit figures of DOS's free-space call, as their bit patterns;
// sectors per cluster is -1 (FFFFh) for a drive DOS rejects.
void DiskAllocation(std::string& drive, int16_t& total_clusters, int16_t& sectors_per_cluster,
                    int16_t& bytes_per_sector, int16_t& free_clusters);

// Capacity, free and used space in bytes; all three are 0 for a drive DOS
// rejects, and a figure beyond 32 bits reads as the largest 32-bit number.
void DiskSpace(std::string& drive, int32_t& total_bytes, int32_t& free_bytes, int32_t& used_bytes);

// The write-verify switch: GetVerify gives 1 when on; SetVerify switches it
// on for 1 and off for any other value.
void GetVerify(int16_t& verify);
void SetVerify(int16_t on);

// "major.minor" in decimal, as "3.30" or "5.0".
void DosVersion(std::string& version);

// The BIOS equipment word decoded; flags are 1 or 0.
void Equipment(int16_t& printers, int16_t& serial_ports, int16_t& game_port, int16_t& coprocessor,
               int16_t& diskettes);

// Bits 5 and 4 of the equipment word, 0 to 3 (2 colour 80 columns, 3 monochrome).
void InitialVideoMode(int16_t& mode);

// Conventional memory in KB.
void MemorySize(int16_t& kilobytes);

// Current video mode, character columns and active page, each 0 to 255.
void VideoState(int16_t& mode, int16_t& columns, int16_t& page);

// Status of printer 1 to 3: 0 ready, else the sum of 0800h I/O error, 1000h
// not selected and 2000h out of paper.
void PrinterStatus(int16_t printer, int16_t& status);
void PrinterReady(int16_t printer, int16_t& ready);

// Has the BIOS print the screen.
void PrintScreen();

}  // namespace mopkit
