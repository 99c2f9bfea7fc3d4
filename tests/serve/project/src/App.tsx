import { double } from "./helper";
import data from "./data.json";
import { shout } from "@scope/pkg";

interface Props {
  n: number;
}

export function describe(props: Props): string {
  return shout(`${data.name} ${double(props.n)}`);
}
