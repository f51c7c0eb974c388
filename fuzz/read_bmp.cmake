parvela_fuzz_target(read_bmp toolkit)
