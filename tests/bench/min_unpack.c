/* The yardstick of the whole-process benchmark: the least a program can do
 * to unpack one gzip member file with libdeflate. It reads the file in one
 * call at its known size, takes the output size from the trailer, decodes
 * and writes the result to standard output.
 *
 * usage: min_unpack FILE */

#include <libdeflate.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* f = fopen(argv[1], "rb");
  if (f == NULL || fseek(f, 0, SEEK_END) != 0) return 2;
  const long n = ftell(f);
  if (n < 18 || fseek(f, 0, SEEK_SET) != 0) return 2;
  unsigned char* in = malloc((size_t)n);
  if (in == NULL || fread(in, 1, (size_t)n, f) != (size_t)n) return 2;
  fclose(f);
  const size_t isize =
      in[n - 4] | (size_t)in[n - 3] << 8 | (size_t)in[n - 2] << 16 | (size_t)in[n - 1] << 24;
  unsigned char* out = malloc(isize);
  struct libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  size_t got = 0;
  if (out == NULL || d == NULL ||
      libdeflate_gzip_decompress(d, in, (size_t)n, out, isize, &got) != LIBDEFLATE_SUCCESS) {
    return 1;
  }
  return fwrite(out, 1, got, stdout) == got && fflush(stdout) == 0 ? 0 : 2;
}
