#pragma once
// Every error the program raises carries its kind (the class name a user
// sees in the error report) and its message.
#include <exception>
#include <string>

#include "core/Text.h"

class Exception : public std::exception {
 public:
  explicit Exception(Text AMessage) : Exception(u"Exception", std::move(AMessage)) {}
  Exception(Text AKind, Text AMessage);
  const Text& Kind() const { return FKind; }
  const Text& Message() const { return FMessage; }
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  Text FKind;
  Text FMessage;
  std::string FWhat;
};

// Each class names its kind as KindName too, for a kind that is reported
// without raising the error.
#define KAL_DECLARE_EXCEPTION(Name, Base)                                       \
  class Name : public Base {                                                    \
   public:                                                                      \
    static constexpr const char16_t* KindName = u## #Name;                      \
    explicit Name(Text AMessage) : Base(KindName, std::move(AMessage)) {}       \
                                                                                \
   protected:                                                                   \
    Name(Text AKind, Text AMessage) : Base(std::move(AKind), std::move(AMessage)) {} \
  };

KAL_DECLARE_EXCEPTION(EStreamError, Exception)
KAL_DECLARE_EXCEPTION(EFOpenError, EStreamError)
KAL_DECLARE_EXCEPTION(EReadError, EStreamError)
KAL_DECLARE_EXCEPTION(EWriteError, EStreamError)
KAL_DECLARE_EXCEPTION(EConvertError, Exception)
KAL_DECLARE_EXCEPTION(ERangeError, Exception)
KAL_DECLARE_EXCEPTION(EOutOfMemory, Exception)
KAL_DECLARE_EXCEPTION(EIniFileException, Exception)

#undef KAL_DECLARE_EXCEPTION
