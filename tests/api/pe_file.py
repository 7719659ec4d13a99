"""The parts of a PE file (a Windows DLL) that the checks read: its sections and its exports."""

import struct
from pathlib import Path


class PeFile:
    def __init__(self, path):
        self.path = Path(path)
        self.data = self.path.read_bytes()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit(f"{path}: not a PE file")
        count, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        self.optional = pe + 24
        table = self.optional + optional_size
        # name: (virtual size, virtual address, raw size, raw offset)
        self.sections = {}
        for index in range(count):
            start = table + 40 * index
            name = self.data[start:start + 8].rstrip(b"\0").decode("ascii")
            self.sections[self._long_name(name, pe)] = struct.unpack_from("<IIII", self.data,
                                                                          start + 8)

    def _long_name(self, name, pe):
        """A name written "/<offset>" stands in the COFF string table (as ld writes .debug_*)."""
        if not name.startswith("/"):
            return name
        symbols, count = struct.unpack_from("<II", self.data, pe + 12)
        start = symbols + 18 * count + int(name[1:])
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def section(self, name):
        """The raw bytes of a section, or None."""
        if name not in self.sections:
            return None
        virtual_size, _, raw_size, offset = self.sections[name]
        return self.data[offset:offset + min(virtual_size or raw_size, raw_size)]

    def _offset(self, rva):
        for virtual_size, address, raw_size, raw in self.sections.values():
            if address <= rva < address + max(virtual_size, raw_size, 1):
                return raw + rva - address
        raise SystemExit(f"{self.path}: RVA {rva:#x} lies in no section")

    def exports(self):
        """The names of the export directory."""
        magic = struct.unpack_from("<H", self.data, self.optional)[0]
        directories = self.optional + (96 if magic == 0x10B else 112)
        export_rva = struct.unpack_from("<I", self.data, directories)[0]
        if export_rva == 0:
            return []
        directory = self._offset(export_rva)
        count = struct.unpack_from("<I", self.data, directory + 24)[0]
        names = self._offset(struct.unpack_from("<I", self.data, directory + 32)[0])
        result = []
        for index in range(count):
            start = self._offset(struct.unpack_from("<I", self.data, names + 4 * index)[0])
            result.append(self.data[start:self.data.index(b"\0", start)].decode("ascii"))
        return result
