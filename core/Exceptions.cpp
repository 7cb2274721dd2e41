/*
 * Joins kind and message as UTF-8 once, at construction, from the members rather than the
 * moved-from parameters, so FWhat must stay declared after both.
 */
#include "core/Exceptions.h"

Exception::Exception(Text AKind, Text AMessage)
    : FKind(std::move(AKind)),
      FMessage(std::move(AMessage)),
      FWhat(TextToUtf8(FKind) + ": " + TextToUtf8(FMessage)) {}
