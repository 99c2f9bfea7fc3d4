type ItemProps = { index: number; name: string };

export const Item = ({ index, name }: ItemProps) => <li>{`${index}. ${name}`}</li>;
