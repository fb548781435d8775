/*
 * Defines the logging category that filter rules address as vesk.pet.
 */
#include "app/pet/PetLog.h"

Q_LOGGING_CATEGORY(lcPet, "vesk.pet")
