# How the Windows program is compiled and linked. It is one thread that
# throws nothing and asks no type of its name at run time, so it leaves out
# the C++ runtime's exceptions, RTTI and guarded statics (whose locks would
# bring in the threads library, and with it functions that Windows 95 and NT
# 4.0 lack), and
# the unwind tables that only exceptions read. Each function and datum gets a
# section of its own, so the link keeps only what is reached.
#
# The 32-bit program runs on every x86 processor a 32-bit Windows with OpenGL
# 1.1 runs on, from the i486 on (NT 4.0's floor; Windows emulates the x87
# where a 486SX lacks one): only the i486's instructions, and no MMX or SSE
# outside the BGR conversion paths, which the system and the processor are
# asked for at run time. Its floating point is therefore the x87 unit's,
# which its start-up (win32/startup.cpp) sets to 53-bit precision, as Windows
# itself sets it: each operation then rounds as in double arithmetic.
#
# The tests and tools keep the runtime's full language (GoogleTest throws and
# locks); they link the product's objects as they are.

# For C and C++. No math function sets errno (nothing reads it), so sqrt is
# the processor's instruction alone, without a library call for the error.
set(VANDREL_PRODUCT_FLAGS -fno-math-errno -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections)
# 32-bit x86: the i486's instructions, and so x87 arithmetic. Excess
# precision "fast", as GCC 12 has it for C++: GCC 13 and later take ISO's
# "standard" under -std=c++17, where fsqrt's result would carry excess
# precision, so sqrt becomes a call to msvcrt's, which sets errno (imports
# Windows 95 lacks) and compares with fucomi (no i486 instruction). The
# program rounds instead by its 53-bit precision and -ffloat-store below.
set(VANDREL_I486_FLAGS -march=i486 -mtune=generic -fexcess-precision=fast)
# At 53-bit precision each double operation on the x87 unit rounds as in
# double arithmetic, but a float result may stay on the stack unrounded into
# the next step (GCC 12 has no standard excess precision for C++):
# -ffloat-store stores every named float and double, which rounds it to its
# type. For the code that must round exactly so (the scene).
set(VANDREL_X87_ROUNDING_FLAGS -ffloat-store)

#   vandrel_product(TARGET): for the program and the libraries it is made of.
function(vandrel_product target)
  if(NOT WIN32)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti;-fno-threadsafe-statics>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:${VANDREL_PRODUCT_FLAGS}>")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${VANDREL_I486_FLAGS}>")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
endfunction()

# vandrel_double_precision(EXECUTABLE): a Windows program on MinGW-w64's
# start-up code that starts with the x87 unit at 53-bit precision, as the
# product does, for the tests that run its arithmetic: msvcrt's _fpreset,
# through CRT_fp8.o, in place of the default fninit, which leaves 64-bit
# precision (in the 64-bit build too, where the tests compute on the x87
# with -mfpmath=387).
function(vandrel_double_precision target)
  if(NOT WIN32)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=CRT_fp8.o
    OUTPUT_VARIABLE fp8 OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${fp8}" OR NOT EXISTS "${fp8}")
    message(FATAL_ERROR "MinGW-w64's CRT_fp8.o not found (${CMAKE_CXX_COMPILER} -print-file-name=CRT_fp8.o)")
  endif()
  target_link_libraries(${target} PRIVATE "${fp8}")
endfunction()
